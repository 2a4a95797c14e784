// A web address shown as a chip that opens it.
import { openExternal } from "../../state/links";
import { atomSpec, defineKind, text } from "./kind";
import { activation, shortAddress } from "./view_parts";

const attrs = { url: "" };

export const linkChip = defineKind({
  word: "linkChip",
  attrs,
  spec: atomSpec("linkChip", attrs, true, (node) => String(node.attrs.url)),
  View: (props) => {
    const url = text(props.attrs.url);
    return (
      <span class="link-chip" title={url} {...activation(() => void openExternal(url), `Link ${url}`)}>
        <span class="link-chip-icon" aria-hidden="true" />
        <span class="link-chip-text">{shortAddress(url)}</span>
      </span>
    );
  },
});
