// A project's wiki: the page tree beside the page shown (its title, renamed in place, its content
// in the editor) and the pane of what links to the page. A page is addressed as
// "#/project/<project>/wiki/<page>"; without one, the first page is shown.
import { useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { ProjectDto, WikiPageDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";
import { routeHash } from "../../state/router";
import { useRowsDrawn } from "../../ui/first_screenful";
import { loadWikiPages, pageTree, wikiPages, type PageBranch } from "../../state/wiki";
import { Backlinks } from "./Backlinks";
import { NewPageDialog, PageHeader } from "./PageHeader";

// The pages a drawing shows: the first `count` in the tree's order (all when it is every page), so
// that a long wiki draws the pages a window shows first and the rest a frame later.
function firstPages(tree: PageBranch[], count: number): Set<string> | null {
  if (!Number.isFinite(count)) return null;
  const shown = new Set<string>();
  const walk = (branches: PageBranch[]) => {
    for (const branch of branches) {
      if (shown.size >= count) return;
      shown.add(branch.page.id);
      walk(branch.children);
    }
  };
  walk(tree);
  return shown;
}

function Branches(props: {
  projectId: string;
  branches: PageBranch[];
  current: string | undefined;
  shown: Set<string> | null;
}) {
  const { shown } = props;
  const branches = shown ? props.branches.filter((branch) => shown.has(branch.page.id)) : props.branches;
  return (
    <ul class="wiki-tree-list">
      {branches.map((branch) => (
        <li key={branch.page.id}>
          <a
            class="wiki-tree-link"
            href={routeHash({ name: "project", id: props.projectId, section: "wiki", item: branch.page.id })}
            aria-current={branch.page.id === props.current ? "page" : undefined}
          >
            {branch.page.title || "Untitled"}
          </a>
          {branch.children.length > 0 && (!shown || shown.has(branch.children[0]!.page.id)) && (
            <Branches projectId={props.projectId} branches={branch.children} current={props.current} shown={shown} />
          )}
        </li>
      ))}
    </ul>
  );
}

export function WikiView({ project, item, anchor }: { project: ProjectDto; item?: string; anchor?: string }) {
  const creating = useSignal(false);
  const content = useRef<HTMLElement>(null);
  // Asked for as the view is drawn, so what was read ahead is taken at once, not a frame later.
  useLayoutEffect(() => {
    void loadWikiPages(project.id);
  }, [project.id]);
  const pages = wikiPages.value.get(project.id);
  const tree = pages ? pageTree(pages) : [];
  const drawn = useRowsDrawn(pages !== undefined, pages?.length ?? 0);
  const page: WikiPageDto | undefined = pages && (item ? pages.find((entry) => entry.id === item) : tree[0]?.page);
  // A page made since the list was read (elsewhere, or on demand by another view) is looked for
  // once more before the view says it does not exist.
  const missing = !!pages && !!item && !page;
  useEffect(() => {
    if (missing) void loadWikiPages(project.id);
  }, [missing, item]);
  return (
    <div class="wiki-layout">
      <nav class="wiki-tree" aria-label="Wiki pages">
        <div class="wiki-tree-header">
          <h2 class="panel-title">Pages</h2>
          <button type="button" class="button-quiet" onClick={() => (creating.value = true)}>
            New page
          </button>
        </div>
        {pages === undefined ? (
          <p class="panel-note">Loading…</p>
        ) : pages.length === 0 ? (
          <p class="panel-note">No pages yet.</p>
        ) : (
          <Branches projectId={project.id} branches={tree} current={page?.id} shown={firstPages(tree, drawn)} />
        )}
      </nav>
      <article class="wiki-page" ref={content} data-page={page?.id}>
        {pages === undefined ? null : page ? (
          <>
            <PageHeader page={page} pages={pages} />
            <ContentTree
              key={page.id}
              contextId={page.id}
              contextType="wiki"
              projectId={project.id}
              label={`Content of ${page.title}`}
              {...(anchor ? { anchor } : {})}
            />
          </>
        ) : item ? (
          <div class="empty-state">
            <p>This page does not exist, or no longer does.</p>
          </div>
        ) : (
          <div class="empty-state">
            <p>This wiki has no pages yet.</p>
            <button type="button" class="button-primary" onClick={() => (creating.value = true)}>
              Create the first page
            </button>
          </div>
        )}
      </article>
      {page && <Backlinks key={page.id} page={page} />}
      {creating.value && (
        <NewPageDialog projectId={project.id} parent={null} onClose={() => (creating.value = false)} />
      )}
    </div>
  );
}
