// Pieces the kinds' read-only views share: an element made clickable as a button is, an address
// shortened for a chip, whether a file shows as an image, and the plain text inside an element.
import type { JSX } from "preact";
import type { Attrs } from "./kind";

// Clickable and reachable by keyboard, as a button is.
export function activation(run: () => void, label: string): JSX.HTMLAttributes<HTMLSpanElement> {
  return {
    role: "button",
    tabIndex: 0,
    "aria-label": label,
    onClick: (event) => {
      event.preventDefault();
      run();
    },
    onKeyDown: (event) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        run();
      }
    },
  };
}

export function shortAddress(url: string): string {
  try {
    const parsed = new URL(url);
    const path = parsed.pathname === "/" ? "" : parsed.pathname;
    const shown = `${parsed.host}${path}`;
    return shown.length > 60 ? `${shown.slice(0, 59)}…` : shown;
  } catch {
    return url;
  }
}

export function isImage(mimeType: unknown): boolean {
  return typeof mimeType === "string" && /^image\/(png|jpe?g|gif|webp|bmp|avif)$/i.test(mimeType);
}

export function childrenOf(element: Attrs): unknown[] {
  return Array.isArray(element.content) ? element.content : [];
}

// The text inside an element (its editor form), for what is too deep to draw or is code.
export function plainText(value: unknown): string {
  const parts: string[] = [];
  const stack: unknown[] = [value];
  while (stack.length > 0 && parts.length < 10_000) {
    const item = stack.pop();
    if (Array.isArray(item)) stack.push(...[...item].reverse());
    else if (item && typeof item === "object") {
      const element = item as Attrs;
      if (typeof element.text === "string") parts.push(element.text);
      stack.push(childrenOf(element));
    }
  }
  return parts.join(" ");
}
