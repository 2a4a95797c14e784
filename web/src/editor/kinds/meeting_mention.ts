// A meeting note, mentioned with "+" (whose "/" entry offers every "+" kind).
import { text } from "./kind";
import { defineMention } from "./mention";

export const meetingMention = defineMention({
  word: "meetingMention",
  attrs: { id: "", title: "" },
  mention: { noun: "meeting note", label: "Meeting note", trigger: "+", name: (a) => text(a.title) },
  slash: [
    {
      order: 150,
      id: "mention-other",
      label: "Mention a meeting, task, topic, deadline or reminder",
      hint: "+",
      keywords: ["meeting", "task", "topic", "deadline", "reminder"],
      action: { run: "mentionMenu", trigger: "+" },
    },
  ],
});
