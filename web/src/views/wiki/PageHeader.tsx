// A wiki page's title with renaming in place, adding a subpage, and deleting the page, whose
// confirmation names the subpages that go with it.
import { useSignal } from "@preact/signals";
import type { WikiPageDto } from "../../backend/commands";
import { navigate, routeHash } from "../../state/router";
import { addPage, removePage, renamePage, subpagesOf } from "../../state/wiki";
import { FormDialog } from "../../ui/FormDialog";
import { DeleteRecord } from "../../ui/RecordHeaderForm";
import { RenameInPlace } from "../../ui/RenameInPlace";
import { firstField, focusNewRecord } from "../../ui/focus";

export function NewPageDialog(props: { projectId: string; parent: WikiPageDto | null; onClose: () => void }) {
  const title = useSignal("");
  const create = async () => {
    const page = await addPage(props.projectId, props.parent?.id ?? "", title.value);
    if (page) {
      navigate({ name: "project", id: props.projectId, section: "wiki", item: page.id });
      // The new page opens with the focus in its content.
      focusNewRecord(() => firstField(`.wiki-page[data-page="${CSS.escape(page.id)}"] .content-tree`));
    }
    return page !== undefined;
  };
  return (
    <FormDialog
      title={props.parent ? `New page under “${props.parent.title}”` : "New page"}
      submitLabel="Create page"
      onSubmit={create}
      onClose={props.onClose}
    >
      <label class="field">
        <span class="field-label">Title</span>
        <input
          class="text-input"
          type="text"
          value={title.value}
          onInput={(event) => (title.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
    </FormDialog>
  );
}

// Where the keyboard goes once a page is deleted: the list of pages it left, on its parent when it
// had one, else on the first page left; with no page left, on New page.
function pageListEntryAfter(page: WikiPageDto, parent: WikiPageDto | undefined): HTMLElement | null {
  const list = document.querySelector<HTMLElement>(".wiki-tree");
  if (!list) return null;
  const gone = routeHash({ name: "project", id: page.projectId, section: "wiki", item: page.id });
  const links = [...list.querySelectorAll<HTMLAnchorElement>("a.wiki-tree-link")];
  if (links.some((link) => link.getAttribute("href") === gone)) return null; // not drawn anew yet
  if (parent) return links.find((link) => link.getAttribute("aria-current") === "page") ?? null;
  return links[0] ?? list.querySelector<HTMLElement>(".wiki-tree-header button");
}

export function PageHeader({ page, pages }: { page: WikiPageDto; pages: WikiPageDto[] }) {
  const adding = useSignal(false);
  const below = subpagesOf(pages, page.id);
  const parent = pages.find((entry) => entry.id === page.parentPageId);
  return (
    <header class="page-header">
      <RenameInPlace
        key={page.id}
        name={page.title}
        fieldLabel="Page title"
        saveText="Save title"
        headingClass="page-title"
        onSave={(title) => renamePage(page, title)}
      />
      <div class="button-row">
        <button type="button" class="button-quiet" onClick={() => (adding.value = true)}>
          Add subpage
        </button>
        <DeleteRecord
          deletion={{
            buttonLabel: "Delete page",
            title: `Delete “${page.title}”?`,
            keepLabel: "Keep the page",
            confirmLabel: below.length > 0 ? "Delete page and subpages" : "Delete page",
            explanation:
              below.length === 0 ? (
                <p>
                  The page and its content are removed. Mentions of it elsewhere stay as they are. This cannot be
                  undone.
                </p>
              ) : (
                <>
                  <p>{below.length === 1 ? "Its subpage goes with it:" : `Its ${below.length} subpages go with it:`}</p>
                  <ul class="count-list">
                    {below.map((subpage) => (
                      <li key={subpage.id}>{subpage.title}</li>
                    ))}
                  </ul>
                  <p>This cannot be undone.</p>
                </>
              ),
            remove: () => removePage(page),
            leaveTo: parent
              ? { name: "project", id: page.projectId, section: "wiki", item: parent.id }
              : { name: "project", id: page.projectId, section: "wiki" },
            focusAfter: () => pageListEntryAfter(page, parent),
          }}
        />
      </div>
      {adding.value && (
        <NewPageDialog projectId={page.projectId} parent={page} onClose={() => (adding.value = false)} />
      )}
    </header>
  );
}
