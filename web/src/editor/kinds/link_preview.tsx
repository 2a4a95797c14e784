// An issue tracker's or a wiki's page shown as a card with its title and status; the editor fills
// the card in from the integration and keeps what it found in the attributes.
import { openExternal } from "../../state/links";
import { atomSpec, defineKind, text } from "./kind";
import { activation, shortAddress } from "./view_parts";

const attrs = { previewType: "", status: "", subtitle: "", title: "", url: "" };

export const linkPreview = defineKind({
  word: "linkPreview",
  attrs,
  spec: atomSpec("linkPreview", attrs, true, (node) => String(node.attrs.title || node.attrs.url)),
  View: (props) => {
    const url = text(props.attrs.url);
    const title = text(props.attrs.title) || shortAddress(url);
    return (
      <span class="link-card">
        <span class="link-card-body">
          <span class="link-card-title" {...activation(() => void openExternal(url), `Open ${title}`)}>
            {title}
          </span>
          {text(props.attrs.subtitle) && <span class="link-card-subtitle">{text(props.attrs.subtitle)}</span>}
        </span>
      </span>
    );
  },
});
