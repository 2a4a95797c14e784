import { test } from "node:test";
import assert from "node:assert/strict";
import { Matcher, fold, matchedPositions, score } from "../src/views/switcher/fuzzy";
import {
  entry,
  indexState,
  matcherOf,
  readAgainAfter,
  refreshIndex,
  refreshIndexAtOpening,
  switcherEntries,
} from "../src/views/switcher/switcher_index";
import { dropAllCaches } from "../src/state/caches";
import { projects } from "../src/state/projects";
import { FakeBackend, rejected } from "./fake_backend";

test("names match when they hold the typed letters in order; runs, word starts and beginnings rank first", () => {
  const names = [
    "Release plan",
    "Marketing launch plan",
    "Replan the roadmap",
    "People",
    "Café menu",
    "Quarterly report",
  ];
  const matcher = new Matcher(
    names.map((name, index) => ({ ...entry("wiki", String(index), name, "", {}), rank: index })),
  );
  // The best matches, first to last; a fuzzy tail after them is not checked.
  const cases: [string, string[]][] = [
    ["plan", ["Release plan", "Marketing launch plan", "Replan the roadmap"]],
    ["rp", ["Release plan"]],
    ["mlp", ["Marketing launch plan"]],
    ["cafe", ["Café menu"]],
    ["PEOPLE", ["People"]],
    ["launch plan", ["Marketing launch plan"]],
  ];
  for (const [query, expected] of cases) {
    assert.deepEqual(
      matcher
        .find(query, 10)
        .slice(0, expected.length)
        .map((found) => found.label),
      expected,
      query,
    );
  }
  assert.deepEqual(matcher.find("mlp", 10).length, 1, "mlp is in one name only");
  assert.deepEqual(matcher.find("xyz", 10), []);
  assert.deepEqual(matchedPositions("mlp", fold("Marketing launch plan")), [0, 10, 17]);
  assert.equal(score("ab", "ba"), -1);
});

test("a query that extends the last one finds what a fresh search finds", () => {
  const words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "iota", "kappa", "lambda"];
  const list = Array.from({ length: 2_000 }, (_, index) => {
    const name = `${words[index % 10]} ${words[(index * 7) % 10]} ${index}`;
    return { ...entry("task", String(index), name, "", {}), rank: index };
  });
  const typing = new Matcher(list);
  for (const query of ["a", "al", "alp", "alph", "alpha", "alpha ", "alpha k", "alpha ka", "alpha kap1", "alpha ka"]) {
    const fresh = new Matcher(list).find(query, 50).map((found) => found.key);
    assert.deepEqual(
      typing.find(query, 50).map((found) => found.key),
      fresh,
      query,
    );
  }
});

test("the index holds every project's records with their places, and leaves out a list it cannot read", async () => {
  projects.value = null;
  new FakeBackend()
    .on("list_projects", () => [
      { id: "p1", name: "Launch", sections: [], createdAt: "", updatedAt: "" },
      { id: "p2", name: "Research", sections: [], createdAt: "", updatedAt: "" },
    ])
    .on("list_wiki_pages", ({ projectId }) =>
      projectId === "p2"
        ? [{ id: "w2", projectId: "p2", title: "Interview notes", position: 1, createdAt: "", updatedAt: "" }]
        : [],
    )
    .on("list_meetings", ({ projectId }) =>
      projectId === "p1"
        ? [
            {
              id: "m1",
              projectId: "p1",
              title: "Kick-off",
              date: "2025-03-01T10:00:00-05:00",
              createdAt: "",
              updatedAt: "",
            },
          ]
        : [],
    )
    .on("list_topics", ({ projectId }) =>
      projectId === "p1" ? rejected("p1/topics/x.json: unexpected end of JSON input") : [],
    )
    .on("list_actors", () => [])
    .on("list_all_deadlines", () => [
      {
        id: "d1",
        projectId: "p1",
        name: "Beta",
        date: "2025-03-01T00:00:00-05:00",
        description: "",
        done: false,
        createdAt: "",
      },
    ])
    .on("list_tasks", () => [
      {
        id: "t1",
        projectId: "p2",
        priority: "none",
        title: "Call the panel",
        position: 1,
        createdAt: "",
        updatedAt: "",
      },
      {
        id: "t2",
        projectId: "",
        priority: "none",
        title: "Without a project",
        position: 2,
        createdAt: "",
        updatedAt: "",
      },
    ]);
  await refreshIndex();
  assert.equal(indexState.value, "ready");
  const found = new Matcher(switcherEntries.value).find("interview", 5);
  assert.deepEqual(
    found.map((hit) => [hit.kind, hit.label, hit.detail, hit.route]),
    [["wiki", "Interview notes", "Research", { name: "project", id: "p2", section: "wiki", item: "w2" }]],
  );
  const keys = switcherEntries.value.filter((hit) => hit.kind !== "action").map((hit) => hit.key);
  assert.deepEqual(keys, ["project:p1", "project:p2", "meeting:m1", "wiki:w2", "deadline:d1", "task:t1", "task:t2"]);
  // A task without a project is found, and leads where such tasks are opened.
  const orphan = switcherEntries.value.find((hit) => hit.key === "task:t2")!;
  assert.deepEqual([orphan.detail, orphan.route], ["No project", { name: "withoutProject", item: "t2" }]);
  const beta = switcherEntries.value.find((hit) => hit.key === "deadline:d1")!;
  assert.match(beta.detail, /^Launch · /);
});

test("reading the lists anew when nothing changed leaves the entries as they were; a change makes that list's anew", async () => {
  dropAllCaches();
  projects.value = null;
  let title = "Interview notes";
  new FakeBackend()
    .on("list_projects", () => [{ id: "p1", name: "Launch", sections: [], createdAt: "", updatedAt: "" }])
    .on("list_wiki_pages", () => [{ id: "w1", projectId: "p1", title, position: 1, createdAt: "", updatedAt: "" }])
    .on("list_meetings", () => [])
    .on("list_topics", () => [])
    .on("list_actors", () => [])
    .on("list_all_deadlines", () => [])
    .on("list_tasks", () => [
      {
        id: "t1",
        projectId: "p1",
        priority: "none",
        title: "Call the panel",
        position: 1,
        createdAt: "",
        updatedAt: "",
      },
    ]);
  await refreshIndex();
  await refreshIndex();
  const read = switcherEntries.value;
  const labels = () => switcherEntries.value.filter((hit) => hit.kind !== "action").map((hit) => hit.label);
  assert.deepEqual(labels(), ["Launch", "Interview notes", "Call the panel"]);
  // Every list is read anew at each opening: the same records give the same entries, and the
  // matcher that has them already.
  await refreshIndex();
  assert.equal(switcherEntries.value, read);
  assert.equal(matcherOf(switcherEntries.value), matcherOf(read));
  title = "Interview notes, second round";
  await refreshIndex();
  assert.notEqual(switcherEntries.value, read);
  assert.deepEqual(labels(), ["Launch", "Interview notes, second round", "Call the panel"]);
  assert.deepEqual(
    matcherOf(switcherEntries.value)
      .find("second", 5)
      .map((hit) => hit.key),
    ["wiki:w1"],
  );
});

test("an opening soon after a reading shows what is held; one after a minute reads the lists anew", async () => {
  dropAllCaches();
  projects.value = null;
  let title = "Interview notes";
  let reads = 0;
  new FakeBackend()
    .on("list_projects", () => [{ id: "p1", name: "Launch", sections: [], createdAt: "", updatedAt: "" }])
    .on("list_wiki_pages", () => {
      reads++;
      return [{ id: "w1", projectId: "p1", title, position: 1, createdAt: "", updatedAt: "" }];
    })
    .on("list_meetings", () => [])
    .on("list_topics", () => [])
    .on("list_actors", () => [])
    .on("list_all_deadlines", () => [])
    .on("list_tasks", () => []);
  const label = () => switcherEntries.value.find((hit) => hit.key === "wiki:w1")?.label;
  // The first opening reads everything, whenever it comes.
  await refreshIndexAtOpening(performance.now() + 10 * readAgainAfter);
  assert.deepEqual([reads, indexState.value, label()], [1, "ready", "Interview notes"]);
  title = "Interview notes, second round";
  await refreshIndexAtOpening(performance.now());
  assert.deepEqual([reads, label()], [1, "Interview notes"]);
  await refreshIndexAtOpening(performance.now() + readAgainAfter);
  assert.deepEqual([reads, label()], [2, "Interview notes, second round"]);
  // Dropped caches (a restore, the demonstration data) make the next opening read again.
  dropAllCaches();
  await refreshIndexAtOpening(performance.now());
  assert.equal(reads, 3);
});
