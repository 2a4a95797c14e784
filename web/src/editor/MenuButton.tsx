// A button that opens a menu of actions, in groups: arrows move through the entries, Enter takes
// one, Escape closes the menu; either gives focus back to the button.
import { useLayoutEffect, useRef, useState } from "preact/hooks";

export interface MenuEntry {
  label: string;
  run: () => void;
  danger?: boolean;
  disabled?: boolean;
}

export interface MenuGroup {
  label?: string;
  entries: MenuEntry[];
}

let nextMenuId = 1;

export function MenuButton(props: { label: string; text: string; groups: MenuGroup[]; class?: string }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const id = useRef(`block-menu-${nextMenuId++}`);
  const entries = () => [
    ...(menu.current?.querySelectorAll<HTMLButtonElement>("[role=menuitem]:not(:disabled)") ?? []),
  ];

  // The first entry takes the focus as the menu is drawn, so an arrow pressed at once moves in it.
  useLayoutEffect(() => {
    if (!open) return;
    entries()[0]?.focus();
    const away = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as HTMLElement) && event.target !== button.current) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);

  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  const onKey = (event: KeyboardEvent) => {
    const list = entries();
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      close();
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      list[(at + step + list.length) % list.length]?.focus();
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      (event.key === "Home" ? list[0] : list[list.length - 1])?.focus();
    }
  };

  return (
    <div class={`menu-anchor${props.class ? ` ${props.class}` : ""}`}>
      <button
        ref={button}
        type="button"
        class="icon-button block-menu-button"
        aria-label={props.label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id.current : undefined}
        onClick={() => setOpen(!open)}
      >
        {props.text}
      </button>
      {open && (
        <div ref={menu} id={id.current} class="block-menu" role="menu" aria-label={props.label} onKeyDown={onKey}>
          {props.groups
            .filter((group) => group.entries.length > 0)
            .map((group, index) => (
              <div key={index} role="group" aria-label={group.label} class="block-menu-group">
                {group.label && (
                  <div class="block-menu-heading" aria-hidden="true">
                    {group.label}
                  </div>
                )}
                {group.entries.map((entry) => (
                  <button
                    key={entry.label}
                    type="button"
                    role="menuitem"
                    class={`block-menu-item${entry.danger ? " danger-text" : ""}`}
                    disabled={entry.disabled}
                    onClick={() => {
                      // The focus goes back to the button first, so that a dialog the entry opens
                      // gives it back there when it closes.
                      close();
                      entry.run();
                    }}
                  >
                    {entry.label}
                  </button>
                ))}
              </div>
            ))}
        </div>
      )}
    </div>
  );
}
