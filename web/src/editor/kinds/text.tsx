// A run of text with its marks.
import { defineKind, text as textOf } from "./kind";
import { withMarks } from "./marks";

export const text = defineKind({
  word: "text",
  attrs: {},
  spec: { group: "inline" },
  View: (props) => <>{withMarks(textOf(props.element.text), props.element.marks)}</>,
});
