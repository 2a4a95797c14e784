// The theme, applied as soon as it is chosen. The choice the keys are on keeps its ring: the
// engine stops matching :focus-visible once an arrow key has changed the choice, so the group
// marks itself as worked by the keyboard until the pointer is used.
import { useSignal } from "@preact/signals";
import { chooseTheme, theme, themes } from "../../state/theme";

export function Appearance() {
  const current = theme.value ?? "default";
  const byKeys = useSignal(false);
  return (
    <section class="panel" aria-labelledby="theme-heading">
      <h2 id="theme-heading" class="panel-title">
        Theme
      </h2>
      <div
        class="theme-choices"
        role="radiogroup"
        aria-labelledby="theme-heading"
        data-keys={byKeys.value ? "" : undefined}
        onKeyDown={() => (byKeys.value = true)}
        onPointerDown={() => (byKeys.value = false)}
        onFocusIn={(event) => {
          // Tabbing in from elsewhere is the keyboard too.
          if ((event.target as HTMLElement).matches(":focus-visible")) byKeys.value = true;
        }}
      >
        {themes.map((entry) => (
          <label key={entry.name} class={`theme-choice theme-preview-${entry.name}`}>
            <input
              type="radio"
              name="theme"
              value={entry.name}
              checked={current === entry.name}
              onChange={() => chooseTheme(entry.name)}
            />
            <span class="theme-swatch" aria-hidden="true">
              <span class="swatch-sidebar" />
              <span class="swatch-line" />
              <span class="swatch-line short" />
            </span>
            <span class="theme-name">{entry.label}</span>
          </label>
        ))}
      </div>
      <p class="panel-note">The window's frame takes the new colour at the next start.</p>
    </section>
  );
}
