import { test } from "node:test";
import assert from "node:assert/strict";
import { signal } from "@preact/signals";
import { submitter } from "../src/ui/submission";
import { clearErrorList, errors } from "../src/state/notices";

const submitEvent = () => ({ preventDefault() {} }) as unknown as Event;

test("a second submit while the change is on its way is ignored, and done follows the stored change", async () => {
  const busy = signal(false);
  let sent = 0;
  let finish!: (stored: boolean) => void;
  let closed = 0;
  const submit = submitter(
    busy,
    () => {
      sent++;
      return new Promise<boolean>((resolve) => (finish = resolve));
    },
    () => closed++,
  );
  const first = submit(submitEvent());
  await submit(submitEvent());
  assert.equal(sent, 1);
  assert.equal(busy.value, true);
  finish(true);
  await first;
  assert.deepEqual([busy.value, closed], [false, 1]);
});

test("a send that fails outright is shown, and the form can be submitted again", async () => {
  clearErrorList();
  const busy = signal(false);
  let closed = 0;
  let fails = true;
  const submit = submitter(
    busy,
    async () => {
      if (fails) throw new Error("the channel closed");
      return true;
    },
    () => closed++,
  );
  await submit(submitEvent());
  assert.equal(busy.value, false, "the form is not left busy");
  assert.equal(closed, 0, "the form stays open with what was typed");
  assert.deepEqual(
    errors.value.map((notice) => `${notice.action}: ${notice.text}`),
    ["Couldn't save the change: the channel closed"],
  );
  fails = false;
  await submit(submitEvent());
  assert.equal(closed, 1);
});

test("the second click of a double click sends nothing, even after the first change is stored", async () => {
  const busy = signal(false);
  let sent = 0;
  const submit = submitter(
    busy,
    async () => {
      sent++;
      return true;
    },
    () => undefined,
  );
  const click = (detail: number) => ({ type: "click", detail, preventDefault() {} }) as unknown as Event;
  await submit(click(1));
  await submit(click(2));
  assert.equal(sent, 1, "one change for a double click");
  await submit(click(1));
  assert.equal(sent, 2, "a click of its own sends again");
});
