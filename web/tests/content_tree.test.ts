import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend, rejected } from "./fake_backend";
import type { NodeDefinitionDto, NodeDto, WikiPageDto } from "../src/backend/commands";
import { addNodeAfter, insertableTypes, loadTree, reorder, startContent } from "../src/state/content";
import { embeddedAttachmentIds, syncAttachmentReferences } from "../src/state/attachments";
import { pageTree, subpagesOf } from "../src/state/wiki";
import { clearErrorList, errors } from "../src/state/notices";

function definition(type: string, contextTypes: string[] | null, allowedChildren: string[] = []): NodeDefinitionDto {
  return { type, label: type, icon: "", contextTypes: contextTypes as string[], allowedChildren, defaultContent: {} };
}

// The rows of the backend's table that decide where Insert may put a node.
const definitions = [
  definition("urn:hd:node:wiki-block", ["wiki"], ["urn:hd:node:wiki-content-group"]),
  definition("urn:hd:node:wiki-content-group", []),
  definition("urn:hd:node:standup-block", ["standup"], ["urn:hd:node:standup-content-group"]),
  definition("urn:hd:node:standup-content-group", []),
  definition("urn:hd:node:text", null, [
    "urn:hd:node:text",
    "urn:hd:node:heading",
    "urn:hd:node:checklist",
    "urn:hd:node:radiobutton",
  ]),
  definition("urn:hd:node:heading", null, ["urn:hd:node:text", "urn:hd:node:checklist"]),
  definition("urn:hd:node:checklist", null),
  definition("urn:hd:node:radiobutton", null),
  definition("urn:hd:node:rtt:paragraph", null, ["urn:hd:node:rtt:text"]),
  definition("urn:hd:node:question", ["topic"]),
];

const types = (list: NodeDefinitionDto[]) => list.map((entry) => entry.type.replace("urn:hd:node:", ""));

test("Insert offers only what the root and child rules allow", () => {
  const cases: [string, string | null, string[]][] = [
    ["wiki", null, ["wiki-block", "text", "heading", "checklist", "radiobutton"]],
    ["topic", null, ["text", "heading", "checklist", "radiobutton", "question"]],
    ["standup", null, ["standup-block", "text", "heading", "checklist", "radiobutton"]],
    ["wiki", "urn:hd:node:wiki-block", ["wiki-content-group"]],
    ["wiki", "urn:hd:node:heading", ["text", "checklist"]],
    ["wiki", "urn:hd:node:checklist", []],
  ];
  for (const [context, parent, expected] of cases) {
    assert.deepEqual(types(insertableTypes(definitions, context, parent)), expected, `${context} under ${parent}`);
  }
});

const node = (id: string, type: string, parentId?: string): NodeDto => ({
  id,
  type: `urn:hd:node:${type}`,
  ...(parentId ? { parentId } : {}),
  contextId: "w1",
  contextType: "wiki",
  content: {},
  position: 0,
  createdAt: "",
  updatedAt: "",
});

test("a block goes after a sibling only when the parent takes its type, checked before anything is sent", async () => {
  const backend = new FakeBackend().on("create_node_after", (args) => ({
    ...node("new", "text"),
    type: String(args.nodeType),
  }));
  clearErrorList();
  const context = { contextId: "w1", contextType: "wiki", projectId: "p" };
  const heading = node("h", "heading");
  const child = node("c", "checklist", "h");
  assert.equal(await addNodeAfter(context, definitions, child, heading, "urn:hd:node:radiobutton"), undefined);
  assert.deepEqual(backend.names(), [], "the refused type is never sent");
  assert.match(errors.value[0]?.text ?? "", /not allowed as child of urn:hd:node:heading/);
  const created = await addNodeAfter(context, definitions, child, heading, "urn:hd:node:text");
  assert.equal(created?.type, "urn:hd:node:text");
  assert.deepEqual(backend.names(), ["create_node_after"]);
});

test("content starts when the person writes: the page is made sure of, then its block and group", async () => {
  const backend = new FakeBackend()
    .on("ensure_node_context", () => null)
    .on("create_node", (args) => {
      const request = args.req as { type: string; parentId: string };
      return {
        ...node(
          request.type.endsWith("block") ? "b" : "g",
          request.type.replace("urn:hd:node:", ""),
          request.parentId || undefined,
        ),
      };
    });
  const group = await startContent({ contextId: "w1", contextType: "wiki", projectId: "p" }, { nodes: ["x"] });
  assert.equal(group?.id, "g");
  assert.deepEqual(backend.names(), ["ensure_node_context", "create_node", "create_node"]);
  const [, block, content] = backend.calls;
  assert.deepEqual(block!.args.req, {
    type: "urn:hd:node:wiki-block",
    parentId: "",
    contextId: "w1",
    contextType: "wiki",
    content: {},
    position: -1,
  });
  assert.deepEqual(content!.args.req, {
    type: "urn:hd:node:wiki-content-group",
    parentId: "b",
    contextId: "w1",
    contextType: "wiki",
    content: { nodes: ["x"] },
    position: -1,
  });
  const task = new FakeBackend().on("create_node", (args) => node("n", String((args.req as { type: string }).type)));
  await startContent({ contextId: "t1", contextType: "task", projectId: "p" }, { nodes: [] });
  assert.deepEqual(
    task.names(),
    ["create_node", "create_node"],
    "only wiki pages and meeting notes are made on demand",
  );

  // Over form blocks already there, the block of text is made first and the others follow it.
  const held = new FakeBackend()
    .on("create_node", (args) => ({ ...node("b", String((args.req as { type: string }).type)), position: 2 }))
    .on("move_node", () => null);
  const roots = [
    { ...node("q", "text"), position: 0 },
    { ...node("r", "heading"), position: 1 },
  ];
  await startContent({ contextId: "t1", contextType: "task", projectId: "p" }, { nodes: [] }, roots);
  assert.deepEqual(
    held.calls.filter((call) => call.name === "move_node").map((call) => [call.args.id, call.args.position]),
    [
      ["b", 0],
      ["q", 1],
      ["r", 2],
    ],
  );
  assert.deepEqual(
    roots.map((root) => root.position),
    [0, 1],
    "the shown tree is left to the reload",
  );
});

test("moving a block numbers its siblings in the new order and sends only the positions that change", async () => {
  const context = { contextId: "w1", contextType: "wiki", projectId: "p" };
  const at = (id: string, position: number, parentId?: string) => ({ ...node(id, "text", parentId), position });
  const cases: [NodeDto[], string, number, [string, number, string][]][] = [
    [
      [at("a", 0), at("b", 0), at("c", 5)],
      "c",
      0,
      [
        ["c", 0, ""],
        ["a", 1, ""],
        ["b", 2, ""],
      ],
    ],
    [
      [at("a", 0, "h"), at("b", 1, "h"), at("c", 2, "h")],
      "a",
      1,
      [
        ["b", 0, "h"],
        ["a", 1, "h"],
      ],
    ],
    [[at("a", 0), at("b", 1)], "b", 9, []],
  ];
  for (const [siblings, moved, index, expected] of cases) {
    const backend = new FakeBackend().on("move_node", () => null);
    assert.ok(await reorder(context, siblings, siblings.find((entry) => entry.id === moved)!, index));
    assert.deepEqual(
      backend.calls.map((call) => [call.args.id, call.args.position, call.args.newParentId]),
      expected,
      `${moved} to ${index}`,
    );
  }
});

test("a tree the backend cannot read is answered with its text", async () => {
  new FakeBackend().on("get_node_tree", () => rejected("the nodes of wiki p1 hold a null entry"));
  assert.deepEqual(await loadTree({ contextId: "p1", contextType: "wiki", projectId: "p" }), {
    ok: false,
    text: "the nodes of wiki p1 hold a null entry",
  });
});

const embed = (id: unknown) => ({ type: "urn:hd:node:rtt:attachment-embed", attrs: { attachmentId: id } });
const paragraph = (...children: unknown[]) => ({ type: "urn:hd:node:rtt:paragraph", children });

test("embedded attachments are found at any depth, in either form, each once", () => {
  const nodeForm = [
    paragraph(embed("a"), embed(""), embed(5)),
    { type: "x", children: [paragraph(embed("b"), embed("a"))] },
    embed("c"),
  ];
  assert.deepEqual(embeddedAttachmentIds(nodeForm, "node"), ["a", "b", "c"]);
  const editorForm = {
    type: "doc",
    content: [{ type: "paragraph", content: [{ type: "attachmentEmbed", attrs: { attachmentId: "m" } }] }],
  };
  assert.deepEqual(embeddedAttachmentIds(editorForm, "editor"), ["m"]);
  assert.deepEqual(embeddedAttachmentIds(editorForm, "node"), [], "the forms do not mix");
});

test("the page adds references for new embeds and leaves every release to the backend's saves", async () => {
  const backend = new FakeBackend()
    .on("add_attachment_reference", () => null)
    .on("remove_attachment_reference", () => 0)
    .on("list_attachment_references", () => []);
  clearErrorList();
  await syncAttachmentReferences({
    contextType: "standup",
    projectId: "p1",
    contextId: "s1",
    before: [paragraph(embed("kept"), embed("dropped"))],
    after: [paragraph(embed("kept"), embed("new"))],
    form: "node",
  });
  assert.deepEqual(
    backend.calls.map((call) => [call.name, call.args.attachmentId]),
    [["add_attachment_reference", "new"]],
  );
  assert.deepEqual(errors.value, []);
});

const page = (id: string, parentPageId?: string): WikiPageDto => ({
  id,
  projectId: "p",
  ...(parentPageId ? { parentPageId } : {}),
  title: id,
  position: 0,
  createdAt: "",
  updatedAt: "",
});

test("the page tree keeps every page reachable, and a page's subpages are found at every depth", () => {
  const pages = [
    page("grandchild", "child"),
    page("a"),
    page("child", "a"),
    page("orphan", "missing"),
    page("r1", "r2"),
    page("r2", "r1"),
  ];
  const shape = (branches: ReturnType<typeof pageTree>): unknown[] =>
    branches.map((branch) => (branch.children.length ? [branch.page.id, shape(branch.children)] : branch.page.id));
  assert.deepEqual(shape(pageTree(pages)), [["a", [["child", ["grandchild"]]]], "orphan", ["r1", ["r2"]]]);
  assert.deepEqual(
    subpagesOf(pages, "a").map((entry) => entry.id),
    ["child", "grandchild"],
  );
  assert.deepEqual(subpagesOf(pages, "grandchild"), []);
});
