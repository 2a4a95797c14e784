// What links to a wiki page: every record whose rich text mentions it, with the project it is in,
// each leading there.
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import type { BacklinkDto, WikiPageDto } from "../../backend/commands";
import { formatDay } from "../../state/formats";
import { backlinkRoute } from "../../state/places";
import { routeHash } from "../../state/router";
import { backlinksOf } from "../../state/wiki";

const kindLabels: Record<BacklinkDto["kind"], string> = {
  page: "Wiki page",
  meeting: "Meeting note",
  topic: "Topic",
  thread: "Thread",
  task: "Task",
  standup: "Standup",
  home: "Project home",
};

function nameOf(backlink: BacklinkDto): string {
  switch (backlink.kind) {
    case "page":
    case "meeting":
    case "task":
      return backlink.title;
    case "topic":
      return backlink.name;
    case "thread":
      return `${backlink.name} (in ${backlink.topicName})`;
    case "standup":
      return `Standup of ${formatDay(backlink.day)}`;
    case "home":
      return backlink.project.name;
  }
}

function projectOf(backlink: BacklinkDto): string {
  if (backlink.kind !== "task") return backlink.project.name;
  switch (backlink.project.state) {
    case "none":
      return "No project";
    case "known":
      return backlink.project.name;
    case "unknown":
      return "A project that no longer exists";
  }
}

export function Backlinks({ page }: { page: WikiPageDto }) {
  const list = useSignal<BacklinkDto[] | null>(null);
  const load = async () => {
    list.value = (await backlinksOf(page.id)) ?? [];
  };
  useEffect(() => {
    list.value = null;
    void load();
  }, [page.id]);
  return (
    <aside class="wiki-backlinks" aria-labelledby="backlinks-heading">
      <div class="wiki-tree-header">
        <h2 id="backlinks-heading" class="panel-title">
          Linked from
        </h2>
        <button type="button" class="icon-button" aria-label="Look again for links" title="Look again" onClick={load}>
          ↻
        </button>
      </div>
      {list.value === null ? (
        <p class="panel-note">Looking for links…</p>
      ) : list.value.length === 0 ? (
        <p class="panel-note">Nothing links to this page yet. Type [[ in any text to link it.</p>
      ) : (
        <ul class="backlink-list">
          {list.value.map((backlink, index) => {
            const route = backlinkRoute(backlink);
            const name = nameOf(backlink);
            return (
              <li key={index} class="backlink">
                {route ? (
                  <a class="backlink-name" href={routeHash(route)}>
                    {name}
                  </a>
                ) : (
                  <span class="backlink-name">{name}</span>
                )}
                <span class="backlink-where">
                  {kindLabels[backlink.kind]} · {projectOf(backlink)}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </aside>
  );
}
