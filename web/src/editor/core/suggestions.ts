// The menus that open while typing: "/" offers the kinds of block, "@" people, "[[" wiki pages and
// "+" meeting notes, tasks, topics, deadlines and reminders. The menu is a list box the editor
// points to (aria-activedescendant), so a screen reader follows the choice; arrows move, Enter or
// Tab takes, Escape closes it until the trigger is typed again.
import type { Node } from "prosemirror-model";
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { mentionKindsFor, type MentionContext, type MentionTrigger } from "../registry";
import { schema } from "../schema";
import { slashCommands, type SlashCommand } from "./commands";

type Trigger = MentionTrigger | "/";

interface Active {
  trigger: Trigger;
  query: string;
  from: number; // where the trigger starts
  to: number; // the cursor
}

interface MenuState {
  active: Active | null;
  dismissedAt: number | null;
}

const patterns: [Trigger, RegExp][] = [
  ["[[", /\[\[([^[\]\n]{0,60})$/],
  ["/", /(?:^|\s)\/([^\s/]{0,24})$/],
  ["@", /(?:^|\s)@([^@\n]{0,40})$/],
  ["+", /(?:^|\s)\+([^+\n]{0,40})$/],
];

function detect(state: EditorState): Active | null {
  const selection = state.selection;
  if (!(selection instanceof TextSelection) || !selection.empty) return null;
  const $cursor = selection.$from;
  if (!$cursor.parent.isTextblock || $cursor.parent.type.spec.code) return null;
  const start = Math.max(0, $cursor.parentOffset - 80);
  const before = $cursor.parent.textBetween(start, $cursor.parentOffset, undefined, "\ufffc");
  for (const [trigger, pattern] of patterns) {
    const match = pattern.exec(before);
    if (!match) continue;
    const query = match[1] ?? "";
    if (/\s\s$/.test(query) || /^\s/.test(query)) return null;
    return { trigger, query, from: $cursor.pos - query.length - trigger.length, to: $cursor.pos };
  }
  return null;
}

const key = new PluginKey<MenuState>("suggestions");

interface Item {
  id: string;
  label: string;
  detail?: string;
  group?: string;
  run(view: EditorView, range: { from: number; to: number }): void;
}

let nextMenuId = 1;

class Menu {
  private readonly element: HTMLElement;
  private items: Item[] = [];
  private chosen = 0;
  private asked = 0;
  private shownFor: string | null = null;
  private readonly id = `editor-menu-${nextMenuId++}`;

  constructor(
    private readonly view: EditorView,
    private readonly context: MentionContext & { slash: SlashCommand[] },
  ) {
    this.element = document.createElement("div");
    this.element.className = "suggestion-menu";
    this.element.id = this.id;
    this.element.setAttribute("role", "listbox");
    this.element.setAttribute("aria-label", "Suggestions");
    this.element.hidden = true;
    this.element.addEventListener("mousedown", (event) => event.preventDefault());
    document.body.append(this.element);
  }

  get open(): boolean {
    return !this.element.hidden && this.items.length > 0;
  }

  update(active: Active | null): void {
    if (!active) {
      this.close();
      return;
    }
    const signature = `${active.trigger}\u0000${active.query}\u0000${active.from}`;
    this.place(active);
    if (signature === this.shownFor) return;
    this.shownFor = signature;
    void this.ask(active);
  }

  private async ask(active: Active): Promise<void> {
    const asked = ++this.asked;
    const items = await this.itemsFor(active);
    if (asked !== this.asked) return;
    this.items = items;
    this.chosen = 0;
    this.render(active);
  }

  private async itemsFor(active: Active): Promise<Item[]> {
    if (active.trigger === "/") {
      const wanted = active.query.toLocaleLowerCase();
      return this.context.slash
        .filter(
          (command) =>
            command.label
              .toLocaleLowerCase()
              .split(/\s+/)
              .some((word) => word.startsWith(wanted)) || command.keywords?.some((word) => word.startsWith(wanted)),
        )
        .map((command) => ({
          id: command.id,
          label: command.label,
          detail: command.hint,
          run: (view, range) => command.run(view, range, this.context),
        }));
    }
    const kinds = mentionKindsFor(active.trigger);
    const found = await Promise.all(
      kinds.map(async (kind) => {
        try {
          const items = await kind.search(active.query.trim(), this.context);
          return items.slice(0, 8).map<Item>((item) => ({
            id: `${kind.kind}-${item.id}`,
            label: item.label,
            detail: item.detail,
            group: kinds.length > 1 ? kind.label : undefined,
            run: (view, range) => insertMention(view, range, kind.kind, item.attrs),
          }));
        } catch {
          return [];
        }
      }),
    );
    return found.flat();
  }

  private render(active: Active): void {
    this.element.replaceChildren();
    if (this.items.length === 0) {
      if (active.query.trim() === "" || active.trigger === "/") {
        const empty = document.createElement("div");
        empty.className = "suggestion-empty";
        empty.setAttribute("role", "option");
        empty.setAttribute("aria-disabled", "true");
        empty.textContent = active.trigger === "/" ? "No such block" : "Nothing to mention yet";
        this.element.append(empty);
        this.element.hidden = false;
      } else {
        this.element.hidden = true;
      }
      this.point(null);
      return;
    }
    let holder: HTMLElement = this.element;
    let group: string | undefined;
    this.items.forEach((item, index) => {
      if (item.group && item.group !== group) {
        group = item.group;
        holder = document.createElement("div");
        holder.setAttribute("role", "group");
        holder.setAttribute("aria-label", group);
        const heading = document.createElement("div");
        heading.className = "suggestion-group";
        heading.textContent = group;
        heading.setAttribute("aria-hidden", "true");
        holder.append(heading);
        this.element.append(holder);
      }
      const option = document.createElement("div");
      option.className = "suggestion-item";
      option.id = `${this.id}-${index}`;
      option.setAttribute("role", "option");
      // Options are chosen with the arrows from the text, where focus stays; marking them
      // focusable tells assistive technology that a long menu that scrolls can be reached.
      option.tabIndex = -1;
      const label = document.createElement("span");
      label.className = "suggestion-label";
      label.textContent = item.label;
      option.append(label);
      if (item.detail) {
        const detail = document.createElement("span");
        detail.className = "suggestion-detail";
        detail.textContent = item.detail;
        option.append(detail);
      }
      option.addEventListener("mouseenter", () => this.choose(index));
      option.addEventListener("click", () => this.take(index));
      holder.append(option);
    });
    this.element.hidden = false;
    this.choose(0);
  }

  private choose(index: number): void {
    this.chosen = index;
    this.element.querySelectorAll(".suggestion-item").forEach((option, at) => {
      option.setAttribute("aria-selected", String(at === index));
      if (at === index) option.scrollIntoView({ block: "nearest" });
    });
    this.point(`${this.id}-${index}`);
  }

  private point(option: string | null): void {
    const dom = this.view.dom;
    if (option) {
      dom.setAttribute("aria-controls", this.id);
      dom.setAttribute("aria-activedescendant", option);
    } else {
      dom.removeAttribute("aria-activedescendant");
    }
  }

  private place(active: Active): void {
    const coords = this.view.coordsAtPos(active.from);
    const below = window.innerHeight - coords.bottom > 280;
    this.element.style.left = `${Math.max(8, Math.min(coords.left, window.innerWidth - 330))}px`;
    this.element.style.top = below ? `${coords.bottom + 6}px` : "";
    this.element.style.bottom = below ? "" : `${window.innerHeight - coords.top + 6}px`;
  }

  move(step: number): void {
    if (this.items.length === 0) return;
    this.choose((this.chosen + step + this.items.length) % this.items.length);
  }

  take(index = this.chosen): void {
    const state = key.getState(this.view.state);
    const item = this.items[index];
    if (!state?.active || !item) return;
    const range = { from: state.active.from, to: state.active.to };
    this.close();
    item.run(this.view, range);
    this.view.focus();
  }

  close(): void {
    if (this.shownFor === null && this.element.hidden) return;
    this.asked++;
    this.shownFor = null;
    this.items = [];
    this.element.hidden = true;
    this.point(null);
    this.view.dom.removeAttribute("aria-controls");
  }

  destroy(): void {
    this.element.remove();
  }
}

export function insertMention(
  view: EditorView,
  range: { from: number; to: number },
  kind: string,
  attrs: Record<string, unknown>,
): void {
  const type = schema.nodes[kind];
  if (!type) return;
  const nodes: Node[] = [type.create(attrs), schema.text(" ")];
  view.dispatch(view.state.tr.replaceWith(range.from, range.to, nodes).scrollIntoView());
}

export function suggestions(context: MentionContext): Plugin<MenuState> {
  let menu: Menu | null = null;
  return new Plugin<MenuState>({
    key,
    state: {
      init: () => ({ active: null, dismissedAt: null }),
      apply(tr: Transaction, previous: MenuState, _old, state: EditorState): MenuState {
        if (tr.getMeta(key) === "dismiss") return { active: null, dismissedAt: previous.active?.from ?? null };
        const active = detect(state);
        if (!active) return { active: null, dismissedAt: null };
        const dismissedAt = previous.dismissedAt === null ? null : tr.mapping.map(previous.dismissedAt);
        if (dismissedAt === active.from) return { active: null, dismissedAt };
        return { active, dismissedAt: null };
      },
    },
    view(view) {
      menu = new Menu(view, { ...context, slash: slashCommands });
      return {
        update: (updated) => {
          const state = key.getState(updated.state);
          menu?.update(updated.editable && updated.hasFocus() ? (state?.active ?? null) : null);
        },
        destroy: () => {
          menu?.destroy();
          menu = null;
        },
      };
    },
    props: {
      handleKeyDown(view, event) {
        const state = key.getState(view.state);
        if (!state?.active || !menu) return false;
        if (event.key === "Escape") {
          view.dispatch(view.state.tr.setMeta(key, "dismiss"));
          menu.close();
          return true;
        }
        if (!menu.open) return false;
        if (event.key === "ArrowDown" || (event.key === "n" && event.ctrlKey)) menu.move(1);
        else if (event.key === "ArrowUp" || (event.key === "p" && event.ctrlKey)) menu.move(-1);
        else if (event.key === "Enter" || event.key === "Tab") menu.take();
        else return false;
        return true;
      },
      handleDOMEvents: {
        blur(view) {
          window.setTimeout(() => {
            if (!view.hasFocus()) menu?.close();
          }, 150);
          return false;
        },
      },
    },
  });
}
