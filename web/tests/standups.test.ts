import { test } from "node:test";
import assert from "node:assert/strict";
import type { StandupDto } from "../src/backend/commands";
import { errors } from "../src/state/notices";
import { addStandup, loadStandups, projectStandups, standupOrder } from "../src/state/standups";
import { FakeBackend, rejected } from "./fake_backend";

function standup(day: string): StandupDto {
  return { id: `s-${day}`, projectId: "p1", day, createdAt: "", updatedAt: "" };
}

test("today's standup comes first, then the other days, latest first", () => {
  const list = ["2025-02-27", "2025-03-01", "2024-12-31", "2025-02-28"].map(standup);
  assert.deepEqual(
    standupOrder(list, "2025-03-01").map((entry) => entry.day),
    ["2025-03-01", "2025-02-28", "2025-02-27", "2024-12-31"],
  );
  assert.deepEqual(standupOrder(list, "2025-03-02").map((entry) => entry.day)[0], "2025-03-01");
});

test("a standup the backend refuses is not listed, and the refusal is shown as it was given", async () => {
  const before = errors.value.length;
  new FakeBackend()
    .on("list_standups", () => [standup("2025-02-28")])
    .on("create_standup", ({ day }) =>
      day === "2025-03-02" ? rejected("2025-03-02 has not happened yet") : standup(String(day)),
    );
  await loadStandups("p1");
  assert.equal(await addStandup("p1", "2025-03-02"), undefined);
  assert.deepEqual(
    errors.value.slice(before).map((notice) => `${notice.action}: ${notice.text}`),
    ["Couldn't create the standup: 2025-03-02 has not happened yet"],
  );
  await addStandup("p1", "2025-03-01");
  assert.deepEqual(
    standupOrder(projectStandups.value.get("p1")!, "2025-03-01").map((entry) => entry.day),
    ["2025-03-01", "2025-02-28"],
  );
});
