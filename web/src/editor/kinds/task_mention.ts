// A task, mentioned with "+".
import { text } from "./kind";
import { defineMention } from "./mention";

export const taskMention = defineMention({
  word: "taskMention",
  attrs: { id: "", title: "" },
  mention: { noun: "task", label: "Task", trigger: "+", name: (a) => text(a.title) },
});
