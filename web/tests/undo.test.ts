import { test } from "node:test";
import assert from "node:assert/strict";
import { dropAllCaches } from "../src/state/caches";
import { announcement, clearErrorList, confirmations, dismissConfirmation, errors } from "../src/state/notices";
import { canUndo, offerUndo, undoLatest } from "../src/state/undo";
import type { ProjectDto, ReminderDto, TopicDto } from "../src/backend/commands";
import { markDeadlineDone } from "../src/state/deadlines";
import { projects, setMainDeadline, setSections } from "../src/state/projects";
import { setDismissed } from "../src/state/reminders";
import { removeTaskGroup, taskGroups } from "../src/state/tasks/groups";
import { removeStatus, statuses } from "../src/state/tasks/statuses";
import { chooseTheme, theme } from "../src/state/theme";
import { closeWith } from "../src/state/topics";
import { writeKey } from "../src/state/write_keys";
import { write } from "../src/state/writes";
import { FakeBackend, rejected } from "./fake_backend";
import { deadlineRecord } from "./records";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function clearToasts(): void {
  for (const confirmation of confirmations.value) dismissConfirmation(confirmation.id);
}

test("Ctrl+Z takes back only the change offered last; each toast's Undo works while it shows, once", async () => {
  const undone: string[] = [];
  offerUndo("Theme changed to Light", async () => undone.push("theme") > 0);
  offerUndo("Project renamed to “Garden”", async () => undone.push("rename") > 0);
  const [themeToast, renameToast] = confirmations.value.slice(-2);
  assert.ok(themeToast?.undo && renameToast?.undo, "both toasts offer Undo");

  await undoLatest();
  assert.deepEqual(undone, ["rename"]);
  assert.equal(confirmations.value.includes(renameToast), false, "the toast of what was undone goes");
  await renameToast.undo();
  assert.deepEqual(undone, ["rename"], "an entry undone by key is not undone again from its toast");
  assert.equal(canUndo(), false, "the key does not reach back to an earlier offer");
  assert.equal(undoLatest(), null);

  await themeToast.undo();
  assert.deepEqual(undone, ["rename", "theme"], "an earlier toast's own Undo still works");
  clearToasts();
});

test("after a change without Undo, or once its toast has gone, Ctrl+Z has nothing to take back", async () => {
  const undone: string[] = [];
  offerUndo("Priority set to High", async () => undone.push("priority") > 0);
  const toast = confirmations.value.at(-1)!;
  assert.equal(canUndo(), true);
  // A meeting note deleted, which offers no Undo.
  await write(writeKey({ kind: "meetings", projectId: "p" }), "Couldn't delete the meeting note", async () => null);
  assert.equal(undoLatest(), null, "the key leaves the earlier change alone");
  await toast.undo?.();
  assert.deepEqual(undone, ["priority"], "the Undo the person can see still takes it back");

  offerUndo("Status renamed to “Review”", async () => undone.push("status") > 0);
  const shown = confirmations.value.at(-1)!;
  // What typing saves is no change beside an Undo.
  await write(writeKey({ kind: "meetings", projectId: "p" }), "Couldn't save the changes", async () => null, "save");
  assert.equal(canUndo(), true, "a save of typed text leaves the offer open");
  dismissConfirmation(shown.id);
  assert.equal(undoLatest(), null, "once the toast has gone (closed or timed out) the key takes nothing");
  assert.deepEqual(undone, ["priority"]);
  clearToasts();
});

test("an undo the backend refused is not announced as done; one that went is", async () => {
  offerUndo("Backup renamed to a.zip", async () => false);
  await undoLatest();
  await settle();
  assert.notEqual(announcement.value, "Undone: Backup renamed to a.zip");
  offerUndo("Reminder dismissed", async () => true);
  await undoLatest();
  await settle();
  assert.equal(announcement.value, "Undone: Reminder dismissed");
  clearToasts();
});

test("a restore forgets every undo, and its toasts go with it", async () => {
  const undone: string[] = [];
  offerUndo("Sections updated", async () => undone.push("sections") > 0);
  const toast = confirmations.value.at(-1)!;
  dropAllCaches();
  assert.equal(canUndo(), false);
  assert.equal(confirmations.value.includes(toast), false);
  assert.equal(undoLatest(), null);
  await toast.undo?.();
  assert.deepEqual(undone, []);
});

// Each change whose Undo used to give nothing back, done with the backend storing it; then its Undo
// with the backend refusing the command that puts it back ("disk full"), and again storing it.
test("each Undo says “Undone” only when what it sent was stored", async (t) => {
  (globalThis as { document?: unknown }).document = { documentElement: { dataset: {} } };
  const project: ProjectDto = { id: "p", name: "P", sections: ["deadlines"], createdAt: "", updatedAt: "" };
  const topic: TopicDto = {
    id: "t1",
    projectId: "p",
    name: "Venue",
    description: "",
    state: "open",
    resolution: "",
    createdAt: "",
    updatedAt: "",
  };
  const reminder: ReminderDto = {
    id: "r1",
    message: "Call",
    triggerAt: "2031-04-01T09:00:00Z",
    dismissed: false,
    createdAt: "",
  };
  const done = deadlineRecord("d9", "2031-05-01T00:00:00Z");
  // `putBack` is the command the Undo sends, `earlier` how often the change itself sends it.
  const cases: { text: string; change: () => Promise<unknown>; putBack: string; earlier?: number }[] = [
    { text: "Theme changed to Paper", change: () => chooseTheme("paper"), putBack: "set_theme", earlier: 1 },
    { text: "Sections updated", change: () => setSections("p", ["wiki"]), putBack: "set_project_sections", earlier: 1 },
    {
      text: "Main deadline set",
      change: () => setMainDeadline("p", "d9"),
      putBack: "set_project_deadline",
      earlier: 1,
    },
    { text: "Topic “Venue” closed", change: () => closeWith(topic, "Hall"), putBack: "reopen_topic" },
    { text: "“d9” marked done", change: () => markDeadlineDone(done, true), putBack: "set_deadline_done", earlier: 1 },
    { text: "Reminder dismissed", change: () => setDismissed(reminder, true), putBack: "undismiss_reminder" },
    { text: "Status “Review” deleted", change: () => removeStatus("s1"), putBack: "create_status" },
    { text: "Group “Later” deleted", change: () => removeTaskGroup("g1"), putBack: "create_task_group" },
  ];
  for (const refusing of [true, false]) {
    for (const { text, change, putBack, earlier = 0 } of cases) {
      await t.test(`${text}, ${refusing ? "refused" : "stored"}`, async () => {
        let sent = 0;
        const backend = new FakeBackend();
        const answer = (value: unknown) => (name: string) =>
          backend.on(name, (args) => {
            if (name === putBack && sent++ >= earlier && refusing) rejected("disk full");
            return typeof value === "function" ? value(args) : value;
          });
        answer(null)("set_theme");
        answer(() => ({ ...project, sections: ["wiki"] }))("set_project_sections");
        answer(null)("set_project_deadline");
        answer(null)("close_topic");
        answer(null)("reopen_topic");
        answer(null)("set_topic_resolution");
        answer((args: Record<string, unknown>) => ({ ...done, done: args.done }))("set_deadline_done");
        answer(null)("dismiss_reminder");
        answer(null)("undismiss_reminder");
        answer(null)("delete_status");
        answer({ id: "s2", name: "Review" })("create_status");
        answer(null)("delete_task_group");
        answer({ id: "g2", projectId: "p", name: "Later" })("create_task_group");
        answer([])("list_tasks");
        theme.value = "default";
        projects.value = [project];
        statuses.value = [{ id: "s1", name: "Review" }];
        taskGroups.value = [{ id: "g1", projectId: "p", name: "Later" }];
        await change();
        assert.equal(confirmations.value.at(-1)?.text, text);
        clearErrorList();
        announcement.value = "";
        const undoing = undoLatest();
        assert.ok(undoing, "the key takes back the change just offered");
        await undoing;
        await settle();
        assert.equal(announcement.value === `Undone: ${text}`, !refusing, `announced: ${announcement.value}`);
        assert.equal(errors.value.length > 0, refusing);
        clearToasts();
      });
    }
  }
});
