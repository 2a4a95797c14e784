import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import type { MeetingNoteDto } from "../src/backend/commands";
import { formatDay } from "../src/state/formats";
import { addMeeting, changeMeeting, meetingDay, meetings, sortMeetings } from "../src/state/meetings";

function note(id: string, day: string, nodes?: MeetingNoteDto["nodes"]): MeetingNoteDto {
  const base = {
    id,
    projectId: "p",
    title: `Note ${id}`,
    date: `${day}T00:00:00Z`,
    createdAt: "2025-01-01T09:00:00+01:00",
    updatedAt: "2025-01-01T09:00:00+01:00",
  };
  return nodes ? { ...base, nodes } : base;
}

test("a note's day is its stored day wherever the page runs", () => {
  const zone = process.env.TZ;
  const firstOfMarch = new Intl.DateTimeFormat(undefined, {
    day: "numeric",
    month: "long",
    year: "numeric",
    timeZone: "UTC",
  }).format(Date.UTC(2025, 2, 1));
  try {
    for (const place of ["America/Los_Angeles", "Pacific/Kiritimati", "UTC"]) {
      process.env.TZ = place;
      const day = meetingDay(note("m", "2025-03-01"));
      assert.equal(day, "2025-03-01", place);
      assert.equal(formatDay(day), firstOfMarch, `${place}: shown as 1 March`);
    }
    assert.equal(
      meetingDay({ date: "2025-03-01T00:00:00-05:00" }),
      "2025-03-01",
      "a day stored with an offset keeps its own day",
    );
  } finally {
    process.env.TZ = zone;
  }
});

test("notes stand newest day first, same days by id, as the backend lists them", () => {
  const sorted = sortMeetings([
    note("b", "2025-03-01"),
    note("c", "2025-05-01"),
    note("a", "2025-03-01"),
    { ...note("z", "x"), date: "not a time" },
  ]);
  assert.deepEqual(
    sorted.map((entry) => entry.id),
    ["c", "a", "b", "z"],
  );
});

test("a note made or re-dated lands in date order, without content in the list", async () => {
  const backend = new FakeBackend();
  const stored = new Map([
    ["m1", note("m1", "2025-04-01")],
    ["m2", note("m2", "2025-02-01")],
  ]);
  backend
    .on("create_meeting", (args) => {
      const created = note("m3", String(args.dateIso));
      stored.set("m3", created);
      return created;
    })
    .on("update_meeting", (args) => {
      const current = stored.get(String(args.id))!;
      stored.set(current.id, { ...current, title: String(args.title), date: `${args.dateIso}T00:00:00Z`, nodes: [] });
      return null;
    })
    .on("get_meeting", (args) => stored.get(String(args.id)));
  meetings.set("p", sortMeetings([...stored.values()]));
  await addMeeting("p", "Planning", "2025-03-01");
  assert.deepEqual(
    meetings.of("p")!.map((entry) => entry.id),
    ["m1", "m3", "m2"],
  );
  assert.deepEqual(backend.calls.at(-1)!.args, { projectId: "p", title: "Planning", dateIso: "2025-03-01" });
  assert.ok(await changeMeeting(stored.get("m2")!, "Retro", "2025-06-01"));
  assert.deepEqual(
    meetings.of("p")!.map((entry) => entry.id),
    ["m2", "m1", "m3"],
  );
  assert.ok(meetings.of("p")!.every((entry) => entry.nodes === undefined));
});
