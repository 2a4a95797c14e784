// A project's image comes as a data address of some tens of kilobytes. Drawn as it is, the whole
// address travels with each load of the image, and an element drawn anew (the sidebar, a card)
// loads it again: the window's process then reads every one. Each image is turned once into a
// short address of the page's own that names the same bytes, and that is drawn instead.
import { base64Bytes } from "../state/base64";

const shortAddresses = new Map<string, string>();
// Images a long session stops showing are let go past this many.
const kept = 200;

function bytesOf(dataUrl: string): Blob | null {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) return null;
  const head = dataUrl.slice(5, comma);
  const base64 = head.endsWith(";base64");
  const type = (base64 ? head.slice(0, -7) : head).split(";")[0] ?? "";
  try {
    if (!base64) return new Blob([decodeURIComponent(dataUrl.slice(comma + 1))], { type });
    return new Blob([base64Bytes(dataUrl.slice(comma + 1))], { type });
  } catch {
    return null;
  }
}

// The address to draw an image by: the short one, or the image's own where it cannot be made.
export function imageAddress(dataUrl: string): string {
  const known = shortAddresses.get(dataUrl);
  if (known !== undefined) return known;
  const blob = typeof URL.createObjectURL === "function" ? bytesOf(dataUrl) : null;
  if (!blob) return dataUrl;
  if (shortAddresses.size >= kept) {
    for (const address of shortAddresses.values()) URL.revokeObjectURL(address);
    shortAddresses.clear();
  }
  const address = URL.createObjectURL(blob);
  shortAddresses.set(dataUrl, address);
  return address;
}

// The CSS background that draws an image.
export function imageBackground(dataUrl: string): { backgroundImage: string } {
  return { backgroundImage: `url("${imageAddress(dataUrl)}")` };
}
