// A deadline, mentioned with "+"; its chip shows the day it falls on beside its name.
import { formatDay } from "../../state/formats";
import { dayOf } from "../../state/time_and_order";
import { text } from "./kind";
import { defineMention } from "./mention";

export const deadlineMention = defineMention({
  word: "deadlineMention",
  attrs: { date: "", id: "", name: "" },
  mention: {
    noun: "deadline",
    label: "Deadline",
    trigger: "+",
    name: (a) => text(a.name),
    detail: (a) => {
      const day = dayOf(text(a.date));
      return day ? formatDay(day) : "";
    },
  },
});
