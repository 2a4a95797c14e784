// A person of the project, mentioned with "@".
import { text } from "./kind";
import { defineMention } from "./mention";

export const actorMention = defineMention({
  word: "actorMention",
  attrs: { id: "", lastName: "", name: "" },
  mention: { noun: "person", label: "Person", trigger: "@", name: (a) => `${text(a.name)} ${text(a.lastName)}`.trim() },
  written: (a) => `@${text(a.name)} ${text(a.lastName)}`.trim(),
  slash: [
    {
      order: 130,
      id: "mention-person",
      label: "Mention a person",
      hint: "@",
      keywords: ["people", "actor", "user"],
      action: { run: "mentionMenu", trigger: "@" },
    },
  ],
});
