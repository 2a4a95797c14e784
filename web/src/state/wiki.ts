// A project's wiki: its pages as a tree (each page under its parent, siblings in the backend's
// order: position, then id), and the changes to it. The mention menus and the quick switcher read
// the pages held here, which each change lists anew, so "[[" offers the pages as they are.
import { signal } from "@preact/signals";
import {
  createWikiPage,
  deleteWikiPage,
  findWikiBacklinks,
  listWikiPages,
  renameWikiPage,
  type BacklinkDto,
  type WikiPageDto,
} from "../backend/commands";
import { takeAhead } from "./ahead";
import { registerCache } from "./caches";
import { forgetLookup } from "./record_lookups";
import { onProjectRemoved } from "./projects";
import { attempt, confirm } from "./notices";
import { offerUndo } from "./undo";
import { trimWhiteSpace } from "./time_and_order";
import { write } from "./writes";
import { writeKey } from "./write_keys";

// The pages of each project whose wiki has been shown, as listed.
export const wikiPages = signal<ReadonlyMap<string, WikiPageDto[]>>(new Map());

// Listings under way for readers of the pages (the mention menus, the switcher), shared.
const listing = new Map<string, Promise<readonly WikiPageDto[]>>();

registerCache(() => {
  wikiPages.value = new Map();
  listing.clear();
});
onProjectRemoved((projectId) => {
  const next = new Map(wikiPages.value);
  next.delete(projectId);
  wikiPages.value = next;
  listing.delete(projectId);
  forgetLookup("wiki");
});

function keep(projectId: string, pages: WikiPageDto[]): void {
  const next = new Map(wikiPages.value);
  next.set(projectId, pages);
  wikiPages.value = next;
}

export async function loadWikiPages(projectId: string): Promise<void> {
  const pages = await attempt("Couldn't list the wiki pages", () =>
    takeAhead(`wiki:${projectId}`, () => listWikiPages({ projectId })),
  );
  if (pages) keep(projectId, pages);
}

// The project's pages as held, listed once when they are not (or anew when `again`); rejects when
// they cannot be read.
export function wikiPagesOf(projectId: string, again = false): Promise<readonly WikiPageDto[]> {
  const held = wikiPages.value.get(projectId);
  if (held && !again) return Promise.resolve(held);
  let pending = listing.get(projectId);
  if (!pending) {
    const started: Promise<readonly WikiPageDto[]> = listWikiPages({ projectId }).then(
      (pages) => {
        if (listing.get(projectId) !== started) return pages;
        listing.delete(projectId);
        if (again || !wikiPages.value.has(projectId)) keep(projectId, pages);
        return wikiPages.value.get(projectId) ?? pages;
      },
      (error: unknown) => {
        if (listing.get(projectId) === started) listing.delete(projectId);
        throw error;
      },
    );
    pending = started;
    listing.set(projectId, pending);
  }
  return pending;
}

export interface PageBranch {
  page: WikiPageDto;
  children: PageBranch[];
}

// The pages as a tree. A page whose parent is not among them stands at the top, so no page is
// ever out of reach.
export function pageTree(pages: readonly WikiPageDto[]): PageBranch[] {
  const branches = new Map(pages.map((page) => [page.id, { page, children: [] as PageBranch[] }]));
  const top: PageBranch[] = [];
  const parentOf = new Map<string, PageBranch>();
  for (const page of pages) {
    const branch = branches.get(page.id)!;
    const parent = page.parentPageId && page.parentPageId !== page.id ? branches.get(page.parentPageId) : undefined;
    if (parent) {
      parent.children.push(branch);
      parentOf.set(page.id, parent);
    } else {
      top.push(branch);
    }
  }
  // Pages in a ring of parents reach no top page: the first of them is shown at the top.
  const reached = new Set<string>();
  const visit = (branch: PageBranch) => {
    if (reached.has(branch.page.id)) return;
    reached.add(branch.page.id);
    branch.children.forEach(visit);
  };
  top.forEach(visit);
  for (const page of pages) {
    if (reached.has(page.id)) continue;
    const branch = branches.get(page.id)!;
    const parent = parentOf.get(page.id);
    if (parent) parent.children = parent.children.filter((child) => child !== branch);
    top.push(branch);
    visit(branch);
  }
  return top;
}

// The pages below `id`, at every depth, in the order the backend deletes them.
export function subpagesOf(pages: WikiPageDto[], id: string): WikiPageDto[] {
  const found = new Set([id]);
  const order: WikiPageDto[] = [];
  for (let grew = true; grew; ) {
    grew = false;
    for (const page of pages) {
      if (page.parentPageId && found.has(page.parentPageId) && !found.has(page.id)) {
        found.add(page.id);
        order.push(page);
        grew = true;
      }
    }
  }
  return order;
}

export async function addPage(
  projectId: string,
  parentPageId: string,
  title: string,
): Promise<WikiPageDto | undefined> {
  const outcome = await write(writeKey({ kind: "wiki", projectId }), "Couldn't create the page", () =>
    createWikiPage({ projectId, parentPageId, title }),
  );
  if (!outcome.ok) return undefined;
  forgetLookup("wiki");
  await loadWikiPages(projectId);
  return outcome.value;
}

export async function renamePage(page: WikiPageDto, title: string, undoable = true): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "wiki", projectId: page.projectId }), "Couldn't rename the page", () =>
    renameWikiPage({ id: page.id, title }),
  );
  if (!outcome.ok) return false;
  forgetLookup("wiki");
  await loadWikiPages(page.projectId);
  if (undoable && page.title !== trimWhiteSpace(title)) {
    offerUndo(`Page renamed to “${trimWhiteSpace(title)}”`, () =>
      renamePage({ ...page, title: trimWhiteSpace(title) }, page.title, false),
    );
  }
  return true;
}

export async function removePage(page: WikiPageDto): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "wiki", projectId: page.projectId }), "Couldn't delete the page", () =>
    deleteWikiPage({ id: page.id }),
  );
  forgetLookup("wiki");
  await loadWikiPages(page.projectId);
  if (!outcome.ok) return false;
  confirm(`Page “${page.title}” deleted`);
  return true;
}

export function backlinksOf(pageId: string): Promise<BacklinkDto[] | undefined> {
  return attempt("Couldn't find what links to the page", () => findWikiBacklinks({ pageId }));
}
