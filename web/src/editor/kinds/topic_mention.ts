// A topic, mentioned with "+".
import { text } from "./kind";
import { defineMention } from "./mention";

export const topicMention = defineMention({
  word: "topicMention",
  attrs: { id: "", name: "" },
  mention: { noun: "topic", label: "Topic", trigger: "+", name: (a) => text(a.name) },
});
