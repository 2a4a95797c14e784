// What the seven mention kinds share: one definition each gives the node, the chip a message
// shows, and the noun, name and detail the editor's chip shows too, so that both say the same.
import { useEffect, useState } from "preact/hooks";
import { mentionKind } from "../registry";
import {
  atomSpec,
  defineKind,
  type AttributeValue,
  type Attrs,
  type KindViewProps,
  type MentionData,
  type MentionKind,
  type RichTextKind,
  type SlashEntryData,
} from "./kind";
import { activation } from "./view_parts";

// The name a chip shows: the record's, or its noun in brackets when it has none.
export function shownMentionName(mention: MentionData, name: string): string {
  return name || `(${mention.noun})`;
}

// A chip's accessible name: the noun and the name, and the detail the chip shows beside them
// (a deadline's day), so that what is read out holds all that is seen.
export function mentionLabel(mention: MentionData, name: string, attrs: Attrs): string {
  const detail = mention.detail?.(attrs) ?? "";
  return `${mention.noun}: ${name}${detail ? `, ${detail}` : ""}`;
}

export function defineMention<Word extends MentionKind>(definition: {
  word: Word;
  attrs: Readonly<Record<string, AttributeValue>>;
  mention: MentionData;
  // The chip's text where the editor writes it out as text (copying): "+Launch", "[[Plan]]".
  written?: (attrs: Attrs) => string;
  slash?: readonly SlashEntryData[];
}): RichTextKind<Word> {
  const { word, mention } = definition;
  const written =
    definition.written ??
    ((attrs: Attrs) =>
      mention.trigger === "[[" ? `[[${mention.name(attrs)}]]` : `${mention.trigger}${mention.name(attrs)}`);
  function View(props: KindViewProps) {
    const stored = mention.name(props.attrs);
    const [current, setCurrent] = useState<string | null | undefined>(undefined);
    useEffect(() => {
      let live = true;
      const ask = () =>
        mentionKind(word)
          ?.currentName?.(props.attrs)
          .then((name) => live && setCurrent(name))
          .catch(() => undefined);
      ask();
      const stopHearing = mentionKind(word)?.changes?.(ask);
      return () => {
        live = false;
        stopHearing?.();
      };
    }, []);
    const name = current ?? shownMentionName(mention, stored);
    const detail = mention.detail?.(props.attrs) ?? "";
    return (
      <span
        class={`mention mention-${word}${current === null ? " mention-missing" : ""}`}
        title={current === null ? `This ${mention.noun} no longer exists` : undefined}
        {...activation(
          () => mentionKind(word)?.open?.(props.attrs, { projectId: props.projectId }),
          mentionLabel(mention, name, props.attrs),
        )}
      >
        <span class="mention-icon" aria-hidden="true" />
        <span class="mention-name">{name}</span>
        {/* The space keeps the name and the detail two words to whoever reads the chip's text. */}
        {detail ? " " : null}
        {detail ? <span class="mention-detail">{detail}</span> : null}
      </span>
    );
  }
  return defineKind({
    word,
    attrs: definition.attrs,
    spec: atomSpec(word, definition.attrs, true, (node) => written(node.attrs)),
    View,
    mention,
    ...(definition.slash ? { slash: definition.slash } : {}),
  });
}
