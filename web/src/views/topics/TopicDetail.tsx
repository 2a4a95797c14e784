// One topic: its name and short description (changed together), its state (Close asks for a
// resolution; Reopen keeps it; the resolution stays editable), its rich description, its question
// blocks, its links and its threads.
import { useSignal, type Signal } from "@preact/signals";
import { useLayoutEffect, useRef } from "preact/hooks";
import type { TopicDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";
import { askMentionedNames } from "../../editor/mention_kinds";
import { SavedRichText } from "../../editor/SavedRichText";
import { documentKey } from "../../state/content_saves";
import { dayOf } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";
import { navigate, routeHash } from "../../state/router";
import { startThread, threadName, threads } from "../../state/threads";
import { writeKey } from "../../state/write_keys";
import {
  addTopic,
  changeResolution,
  closeWith,
  descriptionDocument,
  editTopic,
  loadTopic,
  removeTopic,
  reopen,
  saveDescription,
  tabOf,
  topicDetails,
} from "../../state/topics";
import { FormDialog } from "../../ui/FormDialog";
import { InlineForm } from "../../ui/InlineForm";
import { useSubmission } from "../../ui/submission";
import { RecordHeaderForm } from "../../ui/RecordHeaderForm";
import { TopicLinks } from "./TopicLinks";
import { SubmitButton } from "../../ui/SubmitButton";
import { firstField, focusNewRecord, focusWhenShown } from "../../ui/focus";

// The name and short description, as a new topic asks for them and as they are changed.
function TopicFields(props: { name: Signal<string>; description: Signal<string> }) {
  const { name, description } = props;
  return (
    <>
      <label class="field">
        <span class="field-label">Name</span>
        <input
          class="text-input"
          type="text"
          value={name.value}
          onInput={(event) => (name.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
      <label class="field">
        <span class="field-label">Short description</span>
        <input
          class="text-input"
          type="text"
          value={description.value}
          onInput={(event) => (description.value = event.currentTarget.value)}
        />
      </label>
    </>
  );
}

export function NewTopicDialog(props: { projectId: string; onClose: () => void }) {
  const name = useSignal("");
  const description = useSignal("");
  const create = async () => {
    const topic = await addTopic(props.projectId, name.value, description.value);
    if (topic) {
      navigate({ name: "project", id: props.projectId, section: "topics", item: topic.id });
      // The new topic opens with the focus in its description, after what the dialog gave it.
      focusNewRecord(() => firstField(`.record-detail[data-topic="${CSS.escape(topic.id)}"]`));
    }
    return topic !== undefined;
  };
  return (
    <FormDialog title="New topic" submitLabel="Create topic" onSubmit={create} onClose={props.onClose}>
      <TopicFields name={name} description={description} />
    </FormDialog>
  );
}

function CloseDialog(props: { topic: TopicDto; onClose: () => void }) {
  const resolution = useSignal("");
  return (
    <FormDialog
      title={`Close “${props.topic.name}”?`}
      cancelLabel="Keep it open"
      submitLabel="Close topic"
      onSubmit={() => closeWith(props.topic, resolution.value)}
      onClose={props.onClose}
    >
      <label class="field">
        <span class="field-label">Resolution</span>
        <textarea
          class="text-input text-area"
          rows={4}
          placeholder="What was decided"
          value={resolution.value}
          onInput={(event) => (resolution.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
    </FormDialog>
  );
}

function Header({ topic }: { topic: TopicDto }) {
  const name = useSignal(topic.name);
  const description = useSignal(topic.description);
  const closing = useSignal(false);
  const open = tabOf(topic) === "open";
  return (
    <RecordHeaderForm
      formLabel="Name and description"
      editLabel="Edit"
      begin={() => {
        name.value = topic.name;
        description.value = topic.description;
      }}
      save={() => editTopic(topic, name.value, description.value)}
      fields={<TopicFields name={name} description={description} />}
      heading={
        <div class="record-heading">
          <div class="title-line">
            <h2 class="record-title">{topic.name}</h2>
            <span class={`state-badge state-${open ? "open" : "closed"}`}>{open ? "Open" : "Closed"}</span>
          </div>
          {topic.description && <p class="record-subtitle">{topic.description}</p>}
        </div>
      }
      actions={
        open ? (
          <button type="button" class="button" onClick={() => (closing.value = true)}>
            Close topic…
          </button>
        ) : (
          <button type="button" class="button" onClick={() => void reopen(topic)}>
            Reopen
          </button>
        )
      }
      deletion={{
        buttonLabel: "Delete topic",
        title: `Delete “${topic.name}”?`,
        keepLabel: "Keep the topic",
        explanation: (
          <p>
            The topic, its description, questions and links are removed, and its threads are no longer shown. This
            cannot be undone.
          </p>
        ),
        remove: () => removeTopic(topic),
        leaveTo: { name: "project", id: topic.projectId, section: "topics" },
      }}
    >
      {closing.value && <CloseDialog topic={topic} onClose={() => (closing.value = false)} />}
    </RecordHeaderForm>
  );
}

function Resolution({ topic }: { topic: TopicDto }) {
  const editing = useSignal(false);
  const editButton = useRef<HTMLButtonElement>(null);
  const draft = useSignal(topic.resolution);
  return (
    <section class="panel resolution" aria-labelledby="resolution-heading">
      <div class="panel-head">
        <h3 class="panel-title" id="resolution-heading">
          Resolution
        </h3>
        {!editing.value && (
          <button
            ref={editButton}
            type="button"
            class="button-quiet"
            onClick={() => {
              draft.value = topic.resolution;
              editing.value = true;
            }}
          >
            Edit resolution
          </button>
        )}
      </div>
      {editing.value ? (
        <InlineForm
          class="form-stack"
          saveLabel="Save resolution"
          onSave={() => changeResolution(topic, draft.value)}
          onLeave={() => (editing.value = false)}
          opener={() => editButton.current}
        >
          <textarea
            class="text-input text-area"
            rows={4}
            aria-label="Resolution"
            value={draft.value}
            onInput={(event) => (draft.value = event.currentTarget.value)}
            autoFocus
          />
        </InlineForm>
      ) : topic.resolution ? (
        <p class="resolution-text">{topic.resolution}</p>
      ) : (
        <p class="panel-note">No resolution written.</p>
      )}
    </section>
  );
}

function Description({ topic, detail }: { topic: TopicDto; detail: TopicDto }) {
  return (
    <section class="topic-section" aria-labelledby="description-heading">
      <div class="section-head">
        <h3 class="section-title" id="description-heading">
          Description
        </h3>
      </div>
      <SavedRichText
        value={descriptionDocument(detail)}
        form="node"
        projectId={topic.projectId}
        label={`Description of ${topic.name}`}
        placeholder="Describe what is being discussed: type / for blocks, @ for people, [[ for pages"
        class="topic-description"
        saveKey={documentKey({ topicDescription: topic.id })}
        writeKey={writeKey({ kind: "topics", projectId: topic.projectId })}
        action="Couldn't save the description"
        save={(nodes) => saveDescription(topic, nodes)}
        references={{ contextType: "topic", contextId: topic.id }}
      />
    </section>
  );
}

function Threads({ topic }: { topic: TopicDto }) {
  const name = useSignal("");
  const problem = useSignal<string | null>(null);
  const list = threads.all.value.get(topic.id);
  const { busy, submit: start } = useSubmission(async () => {
    const checked = threadName(name.value);
    if (!checked.ok) {
      problem.value = checked.problem;
      return false;
    }
    problem.value = null;
    const thread = await startThread(topic.id, name.value);
    if (!thread) return false;
    name.value = "";
    navigate({ name: "project", id: topic.projectId, section: "topics", item: topic.id, anchor: thread.id });
    // The new thread opens with the focus in its first message.
    focusWhenShown(() => firstField(".thread-view .composer"));
    return true;
  });
  return (
    <section class="topic-section" aria-labelledby="threads-heading">
      <div class="section-head">
        <h3 class="section-title" id="threads-heading">
          Threads
        </h3>
      </div>
      {list === undefined ? (
        <p class="panel-note">Loading…</p>
      ) : list.length === 0 ? (
        <p class="panel-note">No threads yet.</p>
      ) : (
        <ul class="thread-list" aria-labelledby="threads-heading">
          {list.map((thread) => {
            const day = dayOf(thread.createdAt);
            return (
              <li key={thread.id}>
                <a
                  class="thread-link"
                  href={routeHash({
                    name: "project",
                    id: topic.projectId,
                    section: "topics",
                    item: topic.id,
                    anchor: thread.id,
                  })}
                >
                  <span class="thread-name">{thread.name || "Unnamed thread"}</span>
                  {day && <span class="thread-meta">Started {formatDay(day)}</span>}
                </a>
              </li>
            );
          })}
        </ul>
      )}
      <form class="inline-form" onSubmit={start}>
        <input
          class="text-input"
          type="text"
          aria-label="New thread name"
          placeholder="Name a new thread"
          aria-invalid={problem.value ? true : undefined}
          aria-describedby={problem.value ? "thread-name-problem" : undefined}
          value={name.value}
          onInput={(event) => {
            name.value = event.currentTarget.value;
            problem.value = null;
          }}
        />
        <SubmitButton class="button" disabled={busy.value}>
          Start thread
        </SubmitButton>
      </form>
      {problem.value && (
        <p class="inline-error" id="thread-name-problem" role="alert">
          {problem.value}
        </p>
      )}
    </section>
  );
}

export function TopicDetail({ topic, anchor }: { topic: TopicDto; anchor?: string }) {
  // Asked for as the view is drawn, so what was read ahead is taken at once, not a frame later.
  useLayoutEffect(() => {
    void loadTopic(topic.id);
  }, [topic.id]);
  const detail = topicDetails.value.get(topic.id);
  // The names the description's mentions show are asked as the description comes, while its
  // editor is built rather than after.
  const named = useRef<TopicDto | null>(null);
  if (detail && named.current !== detail) {
    named.current = detail;
    askMentionedNames([descriptionDocument(detail)]);
  }
  return (
    <article class="record-detail" aria-label={topic.name} data-topic={topic.id}>
      <Header topic={detail ?? topic} />
      {(tabOf(topic) === "closed" || (detail ?? topic).resolution !== "") && <Resolution topic={detail ?? topic} />}
      {detail ? <Description topic={topic} detail={detail} /> : <p class="panel-note">Loading…</p>}
      <section class="topic-section" aria-labelledby="questions-heading">
        <div class="section-head">
          <h3 class="section-title" id="questions-heading">
            Questions
          </h3>
        </div>
        <ContentTree
          contextId={topic.id}
          contextType="topic"
          projectId={topic.projectId}
          label={`Questions of ${topic.name}`}
          placeholder="Add a question block from the menu"
          {...(anchor ? { anchor } : {})}
        />
      </section>
      {detail && <TopicLinks topic={detail} />}
      <Threads topic={topic} />
    </article>
  );
}
