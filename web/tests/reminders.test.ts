import { test } from "node:test";
import assert from "node:assert/strict";
import type { ReminderDto } from "../src/backend/commands";
import {
  dueCount,
  panelOrder,
  panelProject,
  raised,
  reminders,
  setDismissed,
  setWatchClock,
  startReminderWatch,
  stopReminderWatch,
} from "../src/state/reminders";
import { FakeBackend } from "./fake_backend";

const flush = () => new Promise((resolve) => setImmediate(resolve));
const raisedIds = () => raised.value.map((entry) => entry.id);

// A clock the test moves by hand; waits run when the time they wait for is reached.
class HandClock {
  private waits: { at: number; then: () => void }[] = [];
  constructor(private time: number) {}
  now = () => this.time;
  wait = (milliseconds: number, then: () => void) => {
    const entry = { at: this.time + milliseconds, then };
    this.waits.push(entry);
    return () => {
      this.waits = this.waits.filter((wait) => wait !== entry);
    };
  };
  advance(milliseconds: number): void {
    const target = this.time + milliseconds;
    for (;;) {
      const next = this.waits.filter((wait) => wait.at <= target).sort((a, b) => a.at - b.at)[0];
      if (!next) break;
      this.waits = this.waits.filter((wait) => wait !== next);
      this.time = next.at;
      next.then();
    }
    this.time = target;
  }
}

function reminder(id: string, triggerAt: string, extra: Partial<ReminderDto> = {}): ReminderDto {
  return { id, message: id, triggerAt, dismissed: false, createdAt: "2025-01-01T00:00:00Z", ...extra };
}

test("a reminder whose time passes while the app runs raises a notice and the bell's count", async () => {
  const clock = new HandClock(Date.UTC(2025, 2, 1, 9, 0, 0));
  setWatchClock(clock);
  try {
    const backend = new FakeBackend()
      .on("list_reminders", () => [
        reminder("already due", "2025-03-01T08:00:00Z"),
        reminder("in three seconds", "2025-03-01T10:00:03+01:00"),
        reminder("dismissed one", "2025-03-01T09:00:02Z", { dismissed: true }),
        reminder("tomorrow", "2025-03-02T09:00:00Z"),
      ])
      .on("get_reminder_panel_project", () => "p1")
      .on("dismiss_reminder", () => null);
    startReminderWatch();
    await flush();
    assert.equal(panelProject.value, "p1", "the panel's project is read from the settings");
    assert.equal(dueCount.value, 1, "a reminder already due counts on the bell");
    assert.deepEqual(raisedIds(), [], "but raises no notice when the page opens");

    clock.advance(2_999);
    assert.deepEqual(raisedIds(), []);
    clock.advance(1);
    assert.deepEqual(raisedIds(), ["in three seconds"]);
    assert.equal(dueCount.value, 2);

    await setDismissed(reminders.value!.find((entry) => entry.id === "in three seconds")!, true, false);
    assert.deepEqual(backend.calls.at(-1), { name: "dismiss_reminder", args: { id: "in three seconds" } });
    assert.deepEqual(raisedIds(), [], "dismissing closes its notice");
    assert.equal(dueCount.value, 1);

    clock.advance(24 * 3_600_000);
    assert.deepEqual(raisedIds(), ["tomorrow"], "the watch keeps looking ahead");
  } finally {
    stopReminderWatch();
    setWatchClock(null);
  }
});

test("the panel shows the chosen project's reminders: due first, then upcoming, then dismissed", () => {
  const now = Date.UTC(2025, 2, 1, 12);
  const list = [
    reminder("upcoming later", "2025-03-03T09:00:00Z", { projectId: "p1" }),
    reminder("overdue", "2025-02-27T09:00:00Z", { projectId: "p1" }),
    reminder("dismissed early", "2025-02-01T09:00:00Z", { projectId: "p1", dismissed: true }),
    reminder("upcoming soon", "2025-03-01T14:00:00+01:00", { projectId: "p1" }),
    reminder("due this morning", "2025-03-01T09:00:00Z", { projectId: "p1" }),
    reminder("dismissed late", "2025-03-05T09:00:00Z", { projectId: "p1", dismissed: true }),
    reminder("other project", "2025-02-28T09:00:00Z", { projectId: "p2" }),
    reminder("no project", "2025-03-02T09:00:00Z"),
  ];
  const names = (order: ReturnType<typeof panelOrder>) => ({
    due: order.due.map((entry) => entry.id),
    upcoming: order.upcoming.map((entry) => entry.id),
    dismissed: order.dismissed.map((entry) => entry.id),
  });
  assert.deepEqual(names(panelOrder(list, "p1", now)), {
    due: ["overdue", "due this morning"],
    upcoming: ["upcoming soon", "upcoming later"],
    dismissed: ["dismissed late", "dismissed early"],
  });
  assert.deepEqual(names(panelOrder(list, "", now)).due, ["overdue", "other project", "due this morning"]);
  assert.deepEqual(names(panelOrder(list, "", now)).upcoming, ["upcoming soon", "no project", "upcoming later"]);
});
