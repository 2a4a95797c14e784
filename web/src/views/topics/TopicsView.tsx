// A project's topics: open and closed tabs over the list, beside the topic shown or one of its
// threads. A topic is addressed as "#/project/<project>/topics/<topic id>", a thread as
// ".../topics/<topic id>/<thread id>"; any other last part names a block of the topic's content.
import { useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { routeHash } from "../../state/router";
import { loadThreads, threads } from "../../state/threads";
import { loadTopics, tabOf, topics, topicsIn, type TopicTab } from "../../state/topics";
import { RecordPane } from "../../ui/RecordPane";
import { ThreadView } from "./ThreadView";
import type { ProjectViewProps } from "../../state/projects";
import { NewTopicDialog, TopicDetail } from "./TopicDetail";

const tabLabels: Record<TopicTab, string> = { open: "Open", closed: "Closed" };

function Tabs(props: { tab: TopicTab; counts: Record<TopicTab, number>; onChoose: (tab: TopicTab) => void }) {
  const list = useRef<HTMLDivElement>(null);
  const choose = (tab: TopicTab) => {
    props.onChoose(tab);
    list.current?.querySelector<HTMLButtonElement>(`#topics-tab-${tab}`)?.focus();
  };
  return (
    <div
      class="tabs"
      role="tablist"
      aria-label="Topics by state"
      ref={list}
      onKeyDown={(event) => {
        if (event.key === "ArrowLeft" || event.key === "ArrowRight" || event.key === "Home" || event.key === "End") {
          event.preventDefault();
          const next: TopicTab =
            event.key === "Home" ? "open" : event.key === "End" ? "closed" : props.tab === "open" ? "closed" : "open";
          choose(next);
        }
      }}
    >
      {(["open", "closed"] as const).map((tab) => (
        <button
          key={tab}
          id={`topics-tab-${tab}`}
          type="button"
          role="tab"
          class="tab"
          aria-selected={props.tab === tab}
          aria-controls="topics-tab-panel"
          tabIndex={props.tab === tab ? 0 : -1}
          onClick={() => props.onChoose(tab)}
        >
          {tabLabels[tab]} <span class="tab-count">{props.counts[tab]}</span>
        </button>
      ))}
    </div>
  );
}

export function TopicsView({ project, item, anchor }: ProjectViewProps) {
  const creating = useSignal(false);
  const tab = useSignal<TopicTab>("open");
  // Asked for as the view is drawn, so what was read ahead is taken at once, not a frame later.
  useLayoutEffect(() => {
    void loadTopics(project.id);
  }, [project.id]);
  const list = topics.all.value.get(project.id);
  const shown = list && (item ? list.find((topic) => topic.id === item) : topicsIn(list, tab.value)[0]);
  const missing = !!list && !!item && !shown;
  useEffect(() => {
    if (missing) void loadTopics(project.id);
  }, [missing, item]);
  // The tab follows the topic shown, so a topic closed here moves to Closed with it.
  useEffect(() => {
    if (shown && item) tab.value = tabOf(shown);
  }, [shown?.id, shown?.state]);
  useLayoutEffect(() => {
    if (shown) void loadThreads(shown.id);
  }, [shown?.id]);
  const topicThreads = shown ? threads.all.value.get(shown.id) : undefined;
  const thread = anchor ? topicThreads?.find((entry) => entry.id === anchor) : undefined;
  const blockAnchor = anchor && topicThreads && !thread ? anchor : undefined;
  const entries = list && topicsIn(list, tab.value);
  const counts = { open: list ? topicsIn(list, "open").length : 0, closed: list ? topicsIn(list, "closed").length : 0 };
  return (
    <div class="records-layout">
      <RecordPane
        label="Topics"
        createLabel="New topic"
        onCreate={() => (creating.value = true)}
        above={<Tabs tab={tab.value} counts={counts} onChoose={(chosen) => (tab.value = chosen)} />}
        listId="topics-tab-panel"
        listRole="tabpanel"
        listLabelledBy={`topics-tab-${tab.value}`}
        entries={entries?.map((topic) => ({
          id: topic.id,
          label: topic.name,
          ...(topic.description ? { detail: topic.description } : {}),
          href: routeHash({ name: "project", id: project.id, section: "topics", item: topic.id }),
        }))}
        current={shown?.id}
        empty={tab.value === "open" ? "No open topics." : "No closed topics."}
      />
      {list === undefined ? null : !shown ? (
        <div class="record-detail">
          <div class="empty-state">
            <p>
              {item
                ? "This topic does not exist, or no longer does."
                : list.length === 0
                  ? "Nothing is under discussion in this project yet."
                  : `No ${tab.value} topics.`}
            </p>
            <button type="button" class="button-primary" onClick={() => (creating.value = true)}>
              Start a topic
            </button>
          </div>
        </div>
      ) : anchor && topicThreads === undefined ? null : thread ? (
        <ThreadView key={thread.id} topic={shown} thread={thread} />
      ) : (
        <TopicDetail key={shown.id} topic={shown} {...(blockAnchor ? { anchor: blockAnchor } : {})} />
      )}
      {creating.value && <NewTopicDialog projectId={project.id} onClose={() => (creating.value = false)} />}
    </div>
  );
}
