import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import type { ActorDto } from "../src/backend/commands";
import { compareText } from "../src/state/time_and_order";
import { addPerson, attributeMap, attributeRows, people, savePerson, sortPeople } from "../src/state/people";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function actor(id: string, name: string, attributes: ActorDto["attributes"] = {}): ActorDto {
  return {
    id,
    projectId: "p",
    name,
    lastName: "",
    attributes,
    createdAt: "2025-01-01T00:00:00Z",
    updatedAt: "2025-01-01T00:00:00Z",
  };
}

test("texts order byte by byte in UTF-8, as the backend lists them", () => {
  const cases: [string, string, number][] = [
    ["Ada", "Bo", -1],
    ["Bo", "ada", -1],
    ["ada", "ada", 0],
    ["ad", "ada", -1],
    ["Émile", "Zoe", 1],
    ["\u{1F600}", "\uFFFD", 1], // a code point past U+FFFF comes after U+FFFD, unlike UTF-16 order
    ["\uFFFD", "\u{1F600}", -1],
  ];
  for (const [a, b, sign] of cases) assert.equal(Math.sign(compareText(a, b)), sign, `${a} against ${b}`);
  const sorted = sortPeople([actor("3", "ada"), actor("2", "Bo"), actor("9", "Ada"), actor("1", "Ada")]);
  assert.deepEqual(
    sorted.map((entry) => `${entry.name}/${entry.id}`),
    ["Ada/1", "Ada/9", "Bo/2", "ada/3"],
  );
});

test("attributes edited as rows come back as the same map, values of any kind kept", () => {
  const text =
    '{"Role":"Lead","Email":"","__proto__":"kept as a key","Level":3,"Tags":["a","b"],"Extra":{"on":true},"Nothing":null}';
  const parsed = JSON.parse(text) as ActorDto["attributes"];
  const rows = attributeRows(parsed);
  assert.deepEqual(
    rows.map((row) => [row.key, row.text]),
    [
      ["Email", ""],
      ["Extra", '{"on":true}'],
      ["Level", "3"],
      ["Nothing", "null"],
      ["Role", "Lead"],
      ["Tags", '["a","b"]'],
      ["__proto__", "kept as a key"],
    ],
  );
  assert.deepEqual(
    attributeRows(JSON.parse('{"b":"2","a":"1"}')),
    attributeRows(JSON.parse('{"a":"1","b":"2"}')),
    "rows keep one order",
  );
  const saved = attributeMap(rows);
  assert.ok(saved.ok);
  assert.deepEqual(saved.attributes, parsed, "untouched rows give the stored map, key for key");
  assert.ok(Object.hasOwn(saved.attributes, "__proto__"));
});

test("rows become the map saved whole: blanks dropped, nameless values and repeated names refused", () => {
  const cases: {
    rows: { key: string; text: string; original?: unknown }[];
    expected: Record<string, unknown> | string;
  }[] = [
    { rows: [], expected: {} },
    {
      rows: [
        { key: "", text: "  " },
        { key: "Role", text: " Lead " },
      ],
      expected: { Role: " Lead " },
    },
    { rows: [{ key: "Level", text: "4", original: 3 }], expected: { Level: "4" } },
    { rows: [{ key: "", text: "orphan" }], expected: "Every attribute needs a name." },
    {
      rows: [
        { key: "Role", text: "a" },
        { key: "Role", text: "b" },
      ],
      expected: "Two attributes are named “Role”.",
    },
  ];
  for (const { rows, expected } of cases) {
    const outcome = attributeMap(rows);
    if (typeof expected === "string") assert.deepEqual(outcome, { ok: false, problem: expected });
    else assert.deepEqual(outcome, { ok: true, attributes: expected });
  }
});

test("a person is saved whole and stands where the backend will list them", async () => {
  const backend = new FakeBackend();
  const stored = new Map<string, ActorDto>([
    ["a1", actor("a1", "Ada")],
    ["b1", actor("b1", "Bo")],
  ]);
  backend
    .on("create_actor", (args) => {
      const created = actor("c1", String(args.name).trim());
      stored.set(created.id, created);
      return created;
    })
    .on("update_actor", (args) => {
      const current = stored.get(String(args.id))!;
      stored.set(current.id, {
        ...current,
        name: String(args.name).trim(),
        attributes: (args.attributes ?? {}) as ActorDto["attributes"],
      });
      return null;
    })
    .on("get_actor", (args) => stored.get(String(args.id)));
  people.set("p", sortPeople([...stored.values()]));
  await addPerson("p", " Abe ", "");
  assert.deepEqual(
    people.of("p")!.map((entry) => entry.name),
    ["Abe", "Ada", "Bo"],
  );
  await savePerson(stored.get("a1")!, "Zed", "", { Role: "Lead" });
  await settle();
  assert.deepEqual(backend.calls.find((call) => call.name === "update_actor")!.args, {
    id: "a1",
    name: "Zed",
    lastName: "",
    attributes: { Role: "Lead" },
  });
  assert.deepEqual(
    people.of("p")!.map((entry) => entry.name),
    ["Abe", "Bo", "Zed"],
  );
  assert.deepEqual(people.of("p")!.find((entry) => entry.id === "a1")!.attributes, { Role: "Lead" });
});
