// A wiki page, linked with "[[".
import { text } from "./kind";
import { defineMention } from "./mention";

export const wikiMention = defineMention({
  word: "wikiMention",
  attrs: { id: "", title: "" },
  mention: { noun: "wiki page", label: "Wiki page", trigger: "[[", name: (a) => text(a.title) },
  slash: [
    {
      order: 140,
      id: "mention-page",
      label: "Link a wiki page",
      hint: "[[",
      keywords: ["wiki", "page", "link"],
      action: { run: "mentionMenu", trigger: "[[" },
    },
  ],
});
