import { test } from "node:test";
import assert from "node:assert/strict";
import { generateClient } from "../tools/client_generator.mjs";
import { FakeBackend } from "./fake_backend";
import {
  createTask,
  runMigration,
  updateNodeContent,
  uploadAttachment,
  type MigrationEventDto,
} from "../src/backend/commands";

const text = { kind: "text" };
const descriptions = {
  commands: [
    {
      name: "get_thing",
      documentation: " Reads the thing.",
      arguments: [{ name: "thing_id", type: text }],
      result: {
        kind: "result",
        elements: [{ kind: "optional", elements: [{ kind: "reference", name: "a::ThingDto" }] }, text],
      },
    },
    {
      name: "run_it",
      arguments: [
        { name: "on_event", type: { kind: "channel", elements: [{ kind: "reference", name: "a::EventDto" }] } },
      ],
      result: { kind: "result", elements: [{ kind: "nothing" }, text] },
    },
    {
      name: "list_all",
      arguments: [],
      result: {
        kind: "result",
        elements: [{ kind: "list", elements: [{ kind: "reference", name: "a::ThingDto" }] }, text],
      },
    },
    {
      name: "put_bytes",
      arguments: [{ name: "data", type: { kind: "list", elements: [{ kind: "u8" }] } }],
      result: { kind: "result", elements: [{ kind: "nothing" }, text] },
    },
  ],
  types: {
    "a::ThingDto": {
      name: "ThingDto",
      module: "a",
      doc: "A thing.",
      shape: "record",
      fields: [
        { name: "id", wire: "id", type: text, skip: "never" },
        { name: "parent_id", wire: "parentId", type: text, skip: "absent" },
        { name: "kind", wire: "type", type: text, skip: "never" },
        { name: "tags", wire: "tags", type: { kind: "list", elements: [text] }, skip: "empty-list" },
        { name: "source", wire: "source", type: { kind: "reference", name: "a::SourceDto" }, skip: "never" },
      ],
    },
    "a::SourceDto": {
      name: "SourceDto",
      module: "a",
      shape: "union",
      tag: "kind",
      variantRename: "lowercase",
      fieldRename: "camelCase",
      variants: [
        { name: "Page", namedFields: true, fields: [{ name: "page_id", wire: "page_id", type: text, skip: "never" }] },
        { name: "Home", namedFields: false, fields: [] },
      ],
    },
    "a::EventDto": {
      name: "EventDto",
      module: "a",
      shape: "union",
      tag: "name",
      content: "payload",
      variants: [
        { name: "Start", wire: "run:start", namedFields: false, fields: [] },
        {
          name: "Done",
          wire: "run:done",
          namedFields: false,
          fields: [{ name: "", wire: "", type: { kind: "i32" }, skip: "never" }],
        },
      ],
    },
  },
};

test("records, unions and commands are written as typed TypeScript", () => {
  const client = generateClient(descriptions);
  const expected = [
    "/** A thing. */\nexport interface ThingDto {\n  id: string;\n  parentId?: string;\n  type: string;\n  tags?: string[];\n  source: SourceDto;\n}\n",
    'export type SourceDto =\n  | { kind: "page"; pageId: string }\n  | { kind: "home" };\n',
    'export type EventDto =\n  | { name: "run:start" }\n  | { name: "run:done"; payload: number };\n',
    '/** Reads the thing. */\nexport function getThing(args: { thingId: string }): Promise<ThingDto | null> {\n  return call("get_thing", args);\n}\n',
    'export function runIt(args: { onEvent: (event: EventDto) => void }): Promise<null> {\n  return call("run_it", { ...args, onEvent: openChannel(args.onEvent) });\n}\n',
    'export function listAll(): Promise<ThingDto[]> {\n  return call("list_all", {});\n}\n',
    // Bytes travel as a Uint8Array, which the bridge sends as bytes rather than as JSON numbers.
    'export function putBytes(args: { data: Uint8Array }): Promise<null> {\n  return call("put_bytes", args);\n}\n',
    'import { call, openChannel } from "./invoke";',
  ];
  for (const piece of expected) assert.ok(client.includes(piece), `missing:\n${piece}\nin:\n${client}`);
  assert.throws(
    () =>
      generateClient({
        ...descriptions,
        types: { ...descriptions.types, "b::ThingDto": descriptions.types["a::ThingDto"] },
      }),
    /two transfer records are named ThingDto/,
  );
});

test("the generated client sends camel-case keys, and events arrive through the channel", async () => {
  const backend = new FakeBackend()
    .on("create_task", () => ({ id: "t" }))
    .on("update_node_content", () => null)
    .on("upload_attachment", () => ({ id: "a" }))
    .on("run_migration", (_, emit) => {
      emit({ name: "migration:start" });
      emit({ name: "migration:done", payload: 13 });
      return null;
    });
  await createTask({ projectId: "p", title: "Write", startNow: true });
  await updateNodeContent({ contextId: "c", contextType: "wiki", id: "n", content: null });
  await uploadAttachment({ projectId: "p", filename: "a.png", mimeType: "image/png", data: new Uint8Array([137, 80]) });
  const events: MigrationEventDto[] = [];
  assert.equal(await runMigration({ onEvent: (event) => events.push(event) }), null);
  assert.deepEqual(backend.calls.slice(0, 3), [
    { name: "create_task", args: { projectId: "p", title: "Write", startNow: true } },
    { name: "update_node_content", args: { contextId: "c", contextType: "wiki", id: "n", content: null } },
    {
      name: "upload_attachment",
      args: { projectId: "p", filename: "a.png", mimeType: "image/png", data: new Uint8Array([137, 80]) },
    },
  ]);
  assert.match(String(backend.calls[3]?.args["onEvent"]), /^__CHANNEL__:\d+$/);
  assert.deepEqual(events, [{ name: "migration:start" }, { name: "migration:done", payload: 13 }]);
});
