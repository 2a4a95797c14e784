// A topic's links to other records of its project: each shows the record's title as it was when
// linked and opens the record; Remove takes one away. Add opens a picker over the project's wiki
// pages, meeting notes, people, tasks and deadlines, and links the chosen one under its title.
import { useSignal } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import type { TopicDto, TopicLinkDto } from "../../backend/commands";
import { dayOf } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";
import { meetingDay } from "../../state/meetings";
import { records } from "../../state/mentions/mentions";
import { attempt } from "../../state/notices";
import { personName } from "../../state/people";
import { routeHash } from "../../state/router";
import {
  addLink,
  linkRoute,
  linkTypeLabels,
  matchingCandidates,
  removeLink,
  type LinkCandidate,
  type LinkType,
} from "../../state/topics";
import { Dialog } from "../../ui/Dialog";
import { focusAfterRowRemoved } from "../../ui/focus";
import { useSubmission } from "../../ui/submission";

// Every record of the project a topic can link to, by kind.
async function candidatesOf(projectId: string): Promise<LinkCandidate[]> {
  const [pages, notes, actors, tasks, deadlines] = await Promise.all([
    records.wikiPages(projectId),
    records.meetings(projectId),
    records.actors(projectId),
    records.tasks(),
    records.deadlines(),
  ]);
  const day = (text: string) => {
    const found = dayOf(text);
    return found ? formatDay(found) : text;
  };
  return [
    ...pages.map((page) => ({ type: "wiki" as const, id: page.id, title: page.title })),
    ...notes.map((note) => ({
      type: "meeting" as const,
      id: note.id,
      title: note.title,
      detail: day(meetingDay(note)),
    })),
    ...actors.map((actor) => ({ type: "actor" as const, id: actor.id, title: personName(actor) })),
    ...tasks
      .filter((task) => task.projectId === projectId)
      .map((task) => ({ type: "task" as const, id: task.id, title: task.title })),
    ...deadlines
      .filter((deadline) => deadline.projectId === projectId)
      .map((deadline) => ({
        type: "deadline" as const,
        id: deadline.id,
        title: deadline.name,
        detail: day(deadline.date),
      })),
  ];
}

function LinkPicker(props: { topic: TopicDto; onClose: () => void }) {
  const query = useSignal("");
  const all = useSignal<LinkCandidate[] | null>(null);
  const active = useSignal(0);
  const busy = useSignal(false);
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    void attempt("Couldn't list what a topic can link to", () => candidatesOf(props.topic.projectId)).then((found) => {
      all.value = found ?? [];
    });
  }, []);
  const shown = all.value ? matchingCandidates(all.value, query.value) : [];
  const current = Math.min(active.value, shown.length - 1);
  useEffect(() => {
    list.current?.querySelector(`[data-index="${current}"]`)?.scrollIntoView({ block: "nearest" });
  }, [current]);
  const choose = async (candidate: LinkCandidate | undefined) => {
    if (!candidate || busy.value) return;
    busy.value = true;
    const added = await addLink(props.topic, candidate);
    busy.value = false;
    if (added) props.onClose();
  };
  const optionId = (index: number) => `link-option-${index}`;
  return (
    <Dialog
      title="Link a record"
      wide
      onClose={props.onClose}
      actions={
        <button type="button" class="button-quiet" onClick={props.onClose}>
          Cancel
        </button>
      }
    >
      <div class="link-picker">
        <input
          class="text-input"
          type="search"
          role="combobox"
          aria-label="Find a record to link"
          aria-expanded="true"
          aria-controls="link-options"
          aria-autocomplete="list"
          aria-activedescendant={shown.length > 0 ? optionId(current) : undefined}
          placeholder="Type to find a wiki page, meeting note, person, task or deadline"
          value={query.value}
          autoFocus
          onInput={(event) => {
            query.value = event.currentTarget.value;
            active.value = 0;
          }}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              event.preventDefault();
              const step = event.key === "ArrowDown" ? 1 : -1;
              active.value = Math.max(0, Math.min(shown.length - 1, current + step));
            } else if (event.key === "Enter") {
              event.preventDefault();
              void choose(shown[current]);
            }
          }}
        />
        {all.value === null ? (
          <p class="panel-note">Loading…</p>
        ) : shown.length === 0 ? (
          <p class="panel-note">
            {all.value.length === 0 ? "This project has nothing to link yet." : "Nothing matches."}
          </p>
        ) : (
          <ul id="link-options" class="link-options" role="listbox" aria-label="Records" ref={list}>
            {shown.map((candidate, index) => (
              <li
                key={`${candidate.type}:${candidate.id}`}
                id={optionId(index)}
                data-index={index}
                role="option"
                aria-selected={index === current}
                class={`link-option${index === current ? " active" : ""}`}
                onMouseMove={() => (active.value = index)}
                onClick={() => void choose(candidate)}
              >
                <span class="link-kind">{linkTypeLabels[candidate.type]}</span>
                <span class="link-option-title">{candidate.title || "Untitled"}</span>
                {candidate.detail && <span class="link-option-detail">{candidate.detail}</span>}
              </li>
            ))}
          </ul>
        )}
      </div>
    </Dialog>
  );
}

function LinkRow({ topic, link }: { topic: TopicDto; link: TopicLinkDto }) {
  const route = linkRoute(link, topic.projectId);
  const label = linkTypeLabels[link.resourceType as LinkType] ?? link.resourceType;
  const removal = useSubmission(() => removeLink(topic, link));
  return (
    <li class="topic-link">
      <span class="link-kind">{label}</span>
      {route ? (
        <a class="topic-link-title" href={routeHash(route)}>
          {link.resourceTitle || "Untitled"}
        </a>
      ) : (
        <span class="topic-link-title">{link.resourceTitle || "Untitled"}</span>
      )}
      <button
        type="button"
        class="icon-button"
        aria-label={`Remove the link to ${link.resourceTitle || label}`}
        title="Remove link"
        onClick={(event) => {
          // With no link left, the focus goes to Add link.
          const section = event.currentTarget.closest(".topic-section");
          const refocus = focusAfterRowRemoved(event, () =>
            section?.querySelector<HTMLElement>(".section-head button"),
          );
          void removal.submit(event).then(refocus);
        }}
      >
        ×
      </button>
    </li>
  );
}

export function TopicLinks({ topic }: { topic: TopicDto }) {
  const picking = useSignal(false);
  const links = topic.links ?? [];
  return (
    <section class="topic-section" aria-labelledby="links-heading">
      <div class="section-head">
        <h3 class="section-title" id="links-heading">
          Links
        </h3>
        <button type="button" class="button-quiet" onClick={() => (picking.value = true)}>
          Add link
        </button>
      </div>
      {links.length === 0 ? (
        <p class="panel-note">No links yet.</p>
      ) : (
        <ul class="topic-links" aria-labelledby="links-heading">
          {links.map((link) => (
            <LinkRow key={link.id} topic={topic} link={link} />
          ))}
        </ul>
      )}
      {picking.value && <LinkPicker topic={topic} onClose={() => (picking.value = false)} />}
    </section>
  );
}
