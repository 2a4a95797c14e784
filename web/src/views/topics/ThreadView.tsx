// One thread of a topic: its messages oldest first, each with its author, local time and body,
// and the composer at the foot: "Post as" one of the project's people (remembered), the editor
// in its editor form, Ctrl+Enter or Send. A message shows once the backend has stored it; a send
// that fails leaves the draft as it was. Renaming and deleting the thread and deleting a message
// ask first where something goes.
import { useSignal } from "@preact/signals";
import { Component } from "preact";
import { memo } from "preact/compat";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { ActorDto, MessageDto, ThreadDto, TopicDto } from "../../backend/commands";
import { RichTextEditor, type RichTextHandle } from "../../editor/RichTextEditor";
import { loadPeople, people, personName } from "../../state/people";
import { formatDateTime } from "../../state/formats";
import { navigate, routeHash } from "../../state/router";
import {
  countMessages,
  loadMessages,
  messages,
  rememberAuthor,
  rememberedAuthor,
  removeMessage,
  removeThread,
  renameThreadTo,
  sendMessage,
  threadName,
} from "../../state/threads";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useSubmission } from "../../ui/submission";
import { MessageBody } from "./MessageBody";
import { SubmitButton } from "../../ui/SubmitButton";
import { focusOnMount, focusWhenShown } from "../../ui/focus";

interface MessageProps {
  message: MessageDto;
  projectId: string;
  onDelete: (message: MessageDto) => void;
}

// A message never changes once stored, so it is drawn once: a new message in a long thread
// draws only itself.
class Message extends Component<MessageProps> {
  override shouldComponentUpdate(next: MessageProps): boolean {
    return next.message !== this.props.message || next.projectId !== this.props.projectId;
  }

  override render({ message, projectId, onDelete }: MessageProps) {
    const author = message.author ?? "";
    const when = formatDateTime(message.createdAt);
    return (
      <li class="message" data-id={message.id}>
        <div class="message-head">
          <span class={`message-author${author ? "" : " unnamed"}`}>{author || "No author"}</span>
          <time class="message-time" dateTime={message.createdAt}>
            {when}
          </time>
          <button
            type="button"
            class="icon-button message-delete"
            aria-label={`Delete the message from ${author || "no author"}, ${when}`}
            title="Delete message"
            onClick={() => onDelete(message)}
          >
            ×
          </button>
        </div>
        <MessageBody body={message.body} projectId={projectId} />
      </li>
    );
  }
}

// A long thread is drawn in runs of messages, each drawn again only when one of its own messages
// comes or goes: a message sent to a thread of a thousand compares one run, not every message.
const chunkLength = 100;

function chunksOf(list: readonly MessageDto[]): MessageDto[][] {
  const chunks: MessageDto[][] = [];
  for (let start = 0; start < list.length; start += chunkLength) chunks.push(list.slice(start, start + chunkLength));
  return chunks;
}

// A thread opens at its end, so that end is drawn first: its latest messages, this many; then the
// rest of their run, and the earlier runs one a frame, above them.
const drawnFirst = 30;

// The first message drawn in the frame after the one that drew from `from`: the start of the run
// `from` is in, or of the run before when it starts one.
function earlierStart(from: number): number {
  return Math.max(0, (Math.ceil(from / chunkLength) - 1) * chunkLength);
}

// The element whose scrolling shows the thread: its nearest scrolled ancestor.
function scrollerOf(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === "auto" || overflow === "scroll") return parent;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

// Draws a thread's messages from its end: the latest at once, then the earlier ones a run in each
// frame after, with what is on screen kept in its place as they arrive above it. Gives the first
// message drawn (0 once every message is in).
function useDrawnFromTheEnd(count: number | undefined, list: { current: HTMLElement | null }): number {
  const [drawnFrom, setDrawnFrom] = useState<number | null>(null);
  const anchor = useRef<{ element: Element; top: number } | null>(null);
  const latest = Math.max(0, (count ?? 0) - drawnFirst);
  const from = count === undefined ? 0 : Math.min(drawnFrom ?? latest, latest);
  useEffect(() => {
    if (from === 0) return;
    const first = list.current?.firstElementChild;
    anchor.current = first ? { element: first, top: first.getBoundingClientRect().top } : null;
    setDrawnFrom(earlierStart(from));
  }, [from]);
  useLayoutEffect(() => {
    const kept = anchor.current;
    anchor.current = null;
    if (!kept || !kept.element.isConnected || !list.current) return;
    const moved = kept.element.getBoundingClientRect().top - kept.top;
    if (moved !== 0) scrollerOf(list.current).scrollTop += moved;
  }, [from]);
  return from;
}

interface MessageChunkProps {
  messages: MessageDto[];
  projectId: string;
  onDelete: (message: MessageDto) => void;
}

function sameChunk(a: MessageChunkProps, b: MessageChunkProps): boolean {
  return (
    a.projectId === b.projectId &&
    a.onDelete === b.onDelete &&
    a.messages.length === b.messages.length &&
    a.messages.every((message, index) => message === b.messages[index])
  );
}

const MessageChunk = memo(function MessageChunk({ messages, projectId, onDelete }: MessageChunkProps) {
  return (
    <>
      {messages.map((message) => (
        <Message key={message.id} message={message} projectId={projectId} onDelete={onDelete} />
      ))}
    </>
  );
}, sameChunk);

function ThreadHeader({ topic, thread }: { topic: TopicDto; thread: ThreadDto }) {
  const editing = useSignal(false);
  const draft = useSignal(thread.name);
  const problem = useSignal<string | null>(null);
  const deleting = useSignal(false);
  const count = useSignal<number | null | undefined>(undefined);
  const { submit: save } = useSubmission(
    async () => {
      const checked = threadName(draft.value);
      if (!checked.ok) {
        problem.value = checked.problem;
        return false;
      }
      return renameThreadTo(thread, draft.value);
    },
    () => leave(),
  );
  // Leaving the name field gives the focus back to Rename, drawn again in its place.
  const leave = () => {
    editing.value = false;
    focusWhenShown(() => header.current?.querySelector<HTMLElement>(".thread-rename"));
  };
  const header = useRef<HTMLElement>(null);
  const ask = async () => {
    count.value = undefined;
    deleting.value = true;
    count.value = await countMessages(thread.id);
  };
  const remove = async () => {
    const removed = await removeThread(thread);
    if (removed) navigate({ name: "project", id: topic.projectId, section: "topics", item: topic.id });
    return removed;
  };
  const counted = count.value;
  return (
    <header class="record-header thread-header" ref={header}>
      <div class="record-heading">
        <a
          class="back-link"
          href={routeHash({ name: "project", id: topic.projectId, section: "topics", item: topic.id })}
        >
          ← {topic.name}
        </a>
        {editing.value ? (
          <form class="inline-form" onSubmit={save}>
            <input
              class="text-input"
              type="text"
              aria-label="Thread name"
              aria-invalid={problem.value ? true : undefined}
              value={draft.value}
              onInput={(event) => {
                draft.value = event.currentTarget.value;
                problem.value = null;
              }}
              onKeyDown={(event) => {
                if (event.key === "Escape") {
                  event.preventDefault();
                  leave();
                }
              }}
              ref={focusOnMount}
            />
            <SubmitButton class="button-primary">Save name</SubmitButton>
            <button type="button" class="button-quiet" onClick={leave}>
              Cancel
            </button>
            {problem.value && (
              <p class="inline-error" role="alert">
                {problem.value}
              </p>
            )}
          </form>
        ) : (
          <h2 class="record-title">{thread.name || "Unnamed thread"}</h2>
        )}
      </div>
      {!editing.value && (
        <div class="button-row">
          <button
            type="button"
            class="button-quiet thread-rename"
            onClick={() => {
              draft.value = thread.name;
              problem.value = null;
              editing.value = true;
            }}
          >
            Rename
          </button>
          <button type="button" class="button-quiet danger-text" onClick={() => void ask()}>
            Delete thread
          </button>
        </div>
      )}
      {deleting.value && (
        <ConfirmDialog
          title={`Delete “${thread.name || "Unnamed thread"}”?`}
          keepLabel="Keep the thread"
          confirmLabel="Delete thread"
          ready={counted !== undefined}
          onConfirm={remove}
          onClose={() => (deleting.value = false)}
        >
          <p>
            {counted === undefined
              ? "Counting its messages…"
              : counted === null
                ? "The thread and its messages go."
                : counted === 0
                  ? "The thread holds no messages."
                  : counted === 1
                    ? "Its 1 message goes with it."
                    : `Its ${counted} messages go with it.`}
          </p>
        </ConfirmDialog>
      )}
    </header>
  );
}

function Composer({ topic, thread, onSent }: { topic: TopicDto; thread: ThreadDto; onSent: () => void }) {
  const editor = useRef<RichTextHandle | null>(null);
  const author = useSignal(rememberedAuthor(topic.projectId));
  const empty = useSignal(true);
  const list: readonly ActorDto[] | undefined = people.all.value.get(topic.projectId);
  useEffect(() => {
    if (!list) void loadPeople(topic.projectId);
  }, [topic.projectId]);
  const chosen = list?.find((actor) => actor.id === author.value);
  const { busy, submit: send } = useSubmission(
    async () => {
      const handle = editor.current;
      if (!handle || handle.isBlank()) return false;
      return sendMessage(thread.id, JSON.stringify(handle.read()), chosen ? personName(chosen) : "");
    },
    () => {
      const handle = editor.current;
      handle?.clear();
      empty.value = true;
      handle?.focus();
      onSent();
    },
  );
  return (
    <form class="composer" aria-label="New message" onSubmit={send}>
      <RichTextEditor
        value={{ type: "doc", content: [] }}
        form="editor"
        projectId={topic.projectId}
        label="Message"
        placeholder="Write a message: @ for people, [[ for pages. Ctrl+Enter sends."
        handle={editor}
        onChange={() => (empty.value = editor.current?.isBlank() ?? true)}
        onSubmit={() => void send()}
        class="composer-editor"
      />
      <div class="composer-foot">
        <label class="composer-author">
          <span class="field-label">Post as</span>
          <select
            class="select"
            value={chosen ? chosen.id : ""}
            onChange={(event) => {
              author.value = event.currentTarget.value;
              rememberAuthor(topic.projectId, author.value);
            }}
          >
            <option value="">No one in particular</option>
            {list?.map((actor) => (
              <option key={actor.id} value={actor.id}>
                {personName(actor) || "Unnamed person"}
              </option>
            ))}
          </select>
        </label>
        <span class="composer-hint" aria-hidden="true">
          <kbd>Ctrl</kbd>+<kbd>Enter</kbd>
        </span>
        <SubmitButton class="button-primary" disabled={busy.value || empty.value}>
          Send
        </SubmitButton>
      </div>
    </form>
  );
}

export function ThreadView({ topic, thread }: { topic: TopicDto; thread: ThreadDto }) {
  const removing = useSignal<MessageDto | null>(null);
  const end = useRef<HTMLDivElement>(null);
  const listElement = useRef<HTMLOListElement>(null);
  // Asked for as the view is drawn, not a frame later.
  useLayoutEffect(() => {
    void loadMessages(thread.id);
  }, [thread.id]);
  const list = messages.all.value.get(thread.id);
  const showLatest = () => end.current?.scrollIntoView({ block: "end" });
  // The thread opens at its end, in the frame its messages first show.
  useLayoutEffect(() => {
    if (list) showLatest();
  }, [list === undefined]);
  const chunks = list && chunksOf(list);
  const drawnFrom = useDrawnFromTheEnd(list?.length, listElement);
  const onDelete = useCallback((chosen: MessageDto) => (removing.value = chosen), []);
  const doomed = removing.value;
  return (
    <article class="record-detail thread-view" aria-label={thread.name || "Unnamed thread"}>
      <ThreadHeader topic={topic} thread={thread} />
      {list === undefined ? (
        <p class="panel-note">Loading…</p>
      ) : list.length === 0 || !chunks ? (
        <p class="panel-note">No messages yet. Write the first one below.</p>
      ) : (
        <ol class="message-list" aria-label="Messages" aria-busy={drawnFrom > 0 ? true : undefined} ref={listElement}>
          {chunks.map((chunk, index) => {
            const start = index * chunkLength;
            if (start + chunk.length <= drawnFrom) return null;
            const shown = start < drawnFrom ? chunk.slice(drawnFrom - start) : chunk;
            return <MessageChunk key={chunk[0]!.id} messages={shown} projectId={topic.projectId} onDelete={onDelete} />;
          })}
        </ol>
      )}
      <Composer topic={topic} thread={thread} onSent={() => requestAnimationFrame(showLatest)} />
      <div ref={end} />
      {doomed && (
        <ConfirmDialog
          title="Delete this message?"
          keepLabel="Keep the message"
          confirmLabel="Delete message"
          onConfirm={() => removeMessage(doomed)}
          onClose={() => (removing.value = null)}
        >
          <p>
            The message from {doomed.author || "no author"}, {formatDateTime(doomed.createdAt)}, is removed, with the
            files only it embeds.
          </p>
        </ConfirmDialog>
      )}
    </article>
  );
}
