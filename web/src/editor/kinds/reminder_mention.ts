// A reminder, mentioned with "+" and named by its message.
import { text } from "./kind";
import { defineMention } from "./mention";

export const reminderMention = defineMention({
  word: "reminderMention",
  attrs: { dismissed: false, id: "", message: "", triggerAt: "" },
  mention: { noun: "reminder", label: "Reminder", trigger: "+", name: (a) => text(a.message) },
});
