import { test } from "node:test";
import assert from "node:assert/strict";
import { ArrayCutter } from "../bridge/array_cutter";
import { arrayWithoutMembers, leaveOutMembers } from "../bridge/left_out";
import { longerInUtf8 } from "../bridge/utf8_length";

// Feeds `bytes` to a cutter in pieces cut at `splits`, and answers what the reader would hand over:
// the elements parsed piece by piece, or, for a text the cutter finds is not one array alone, the
// whole text as the kept bytes decode.
function cutAt(
  bytes: Uint8Array,
  splits: number[],
  pieceLength: number,
  leftOut: string[] = [],
): { items: unknown[] } | { whole: string } {
  const cutter = new ArrayCutter(pieceLength);
  const pieces: string[] = [];
  let from = 0;
  for (const split of [...splits, bytes.length]) {
    pieces.push(...cutter.push(bytes.subarray(from, split)));
    from = split;
  }
  const end = cutter.end();
  if ("notOneArray" in end) return { whole: new TextDecoder().decode(bytes) };
  pieces.push(...end.pieces, end.last);
  const names = new Set(leftOut);
  return { items: pieces.flatMap((piece) => JSON.parse(arrayWithoutMembers(piece, names)) as unknown[]) };
}

const encode = (text: string) => new TextEncoder().encode(text);

// Arrays whose elements must come out exactly as JSON.parse of the whole gives them.
const arrays: [string, string][] = [
  ["empty", "[]"],
  ["empty with spaces", " \n[ \t]\r\n"],
  ["numbers", "[1,2.5,-3e2,0]"],
  ["strings holding brackets and commas", '["[", "]", "{", "}", ",", "a,b", "[1,2]"]'],
  ["escaped quotes and backslashes", '["a\\"b", "\\\\", "\\\\\\"", "end\\\\"]'],
  ["unicode escapes and line breaks", '["\\u005b\\u0022", "\\n", "\\ud83d\\ude00"]'],
  ["multi-byte characters", '["é", "€uro", "😀", {"ключ": "значение"}]'],
  ["nested values", '[{"a":[1,{"b":"]"}]},[[],[{}]],{"c,":"{"},null,true,false]'],
  ["objects with keys in order", '[{"b":1,"a":2},{"z":[3,4],"y":{"x":"w"}}]'],
  [
    "tasks as the backend writes them",
    JSON.stringify(
      Array.from({ length: 40 }, (_, index) => ({
        id: `t${index}`,
        title: `Task ${index} "quoted" [x], {y} \\ é€😀`,
        checklist: [{ text: "a,b", done: index % 2 === 0 }],
      })),
    ),
  ],
];

test("the elements cut as bytes come are JSON.parse's, wherever the bytes are split", () => {
  for (const [what, text] of arrays) {
    const bytes = encode(text);
    const expected = JSON.parse(text) as unknown;
    for (const pieceLength of [0, 1, 7, 1 << 18]) {
      assert.deepEqual(cutAt(bytes, [], pieceLength), { items: expected }, `${what}, in one arrival`);
      for (let split = 0; split <= bytes.length; split++) {
        assert.deepEqual(cutAt(bytes, [split], pieceLength), { items: expected }, `${what}, split at ${split}`);
      }
    }
    // A byte at a time: every boundary at once, inside strings, escapes and characters.
    const everyByte = Array.from({ length: bytes.length }, (_, index) => index);
    assert.deepEqual(cutAt(bytes, everyByte, 3), { items: expected }, `${what}, a byte at a time`);
  }
});

test("the pieces are cut between elements of about the length asked for", () => {
  const text = JSON.stringify(Array.from({ length: 100 }, (_, index) => `element ${index}`));
  const cutter = new ArrayCutter(100);
  const pieces = cutter.push(encode(text));
  const end = cutter.end();
  assert.ok(!("notOneArray" in end));
  assert.ok(pieces.length >= 10, `${pieces.length} pieces`);
  for (const piece of pieces) assert.ok(piece.length >= 100 && piece.length < 130, piece);
});

test("a text that is not one array alone is handed over whole, wherever its bytes are split", () => {
  const texts: [string, string][] = [
    ["an object", '{"a":[1,2]}'],
    ["a string", '"[1,2]"'],
    ["a number", "42"],
    ["nothing", ""],
    ["spaces alone", "  \n"],
    ["an array followed by more", "[1,2] [3]"],
    ["an array followed by a comma", "[1,2],"],
    ["an array never closed", '[1,2,"3'],
    ["brackets that do not match", '[1,{"a":2]]'],
  ];
  for (const [what, text] of texts) {
    const bytes = encode(text);
    const whole = new TextDecoder().decode(bytes);
    for (let split = 0; split <= bytes.length; split++) {
      assert.deepEqual(cutAt(bytes, [split], 0), { whole }, `${what}, split at ${split}`);
    }
  }
});

test("a character broken in the bytes is replaced as a decoder of the whole replaces it", () => {
  const bytes = Uint8Array.from([...encode('[1,"'), 0xe2, 0x82, ...encode('",2]')]);
  const expected = JSON.parse(new TextDecoder().decode(bytes)) as unknown;
  for (let split = 0; split <= bytes.length; split++) {
    assert.deepEqual(cutAt(bytes, [split], 0), { items: expected }, `split at ${split}`);
  }
});

// Lists whose elements lose the members named "nodes" and "drop", wherever they stand, and keep
// everything else: members of the same name deeper down, and texts that only look like them.
const withMembersLeftOut: [string, string][] = [
  [
    "the member first, in the middle, last, alone",
    '[{"nodes":[1],"a":1},{"a":1,"nodes":{"b":2},"c":3},{"a":1,"nodes":"x"},{"nodes":[]}]',
  ],
  [
    "both names, side by side",
    '[{"nodes":1,"drop":2,"a":3},{"a":1,"drop":null,"nodes":[{"x":"}"}]},{"drop":1,"nodes":2}]',
  ],
  ["the names deeper down are kept", '[{"a":{"nodes":[1]},"b":[{"nodes":2}],"nodes":[{"nodes":3}]}]'],
  ["texts that look like the member", '[{"a":"\\",\\"nodes\\":[1]","nodes":"a\\"b\\\\","b":"nodes"},{"nodes\\"":1}]'],
  ["a name written with an escape", '[{"no\\u0064es":[1,2],"a":1}]'],
  ["elements that are not objects", '[1,"nodes",["nodes",{"nodes":1}],null,{"nodes":{}},true]'],
  ["a name given twice", '[{"nodes":1,"a":2,"nodes":3}]'],
  [
    "written with spaces and line breaks",
    JSON.stringify([{ nodes: [{ text: "a, b" }], id: "x" }, { id: "y", nodes: [] }, { id: "z" }], null, 2),
  ],
  [
    "tasks as the backend writes them",
    JSON.stringify(
      Array.from({ length: 30 }, (_, index) => ({
        id: `t${index}`,
        ...(index % 3 === 0 ? {} : { nodes: [{ id: `n${index}`, content: { nodes: [{ text: '}],{"' }] } }] }),
        title: `Task ${index} "nodes": [x], {y} \\ é€😀`,
      })),
    ),
  ],
];

test("members left out of a list's elements, wherever its bytes are split", () => {
  const names = ["nodes", "drop"];
  for (const [what, text] of withMembersLeftOut) {
    const expected = JSON.stringify(leaveOutMembers(JSON.parse(text), names));
    const bytes = encode(text);
    for (const pieceLength of [0, 5, 1 << 18]) {
      for (let split = 0; split <= bytes.length; split += 7) {
        const cut = cutAt(bytes, [split], pieceLength, names);
        assert.ok("items" in cut, what);
        // In the same order, key by key.
        assert.equal(JSON.stringify(cut.items), expected, `${what}, split at ${split}, pieces of ${pieceLength}`);
      }
    }
  }
  const same = '{"a":1},{"b":[{"nodes":2}]}';
  assert.equal(
    arrayWithoutMembers(same, new Set(names)),
    `[${same}]`,
    "a text with nothing to leave out is kept as it is",
  );
  assert.equal(arrayWithoutMembers(same, new Set()), `[${same}]`, "so is a text when nothing is left out");
});

test("a list that came whole loses the members from its elements alone", () => {
  const list = [{ nodes: 1, a: { nodes: 2 } }, 3, [{ nodes: 4 }]];
  assert.deepEqual(leaveOutMembers(list, ["nodes"]), [{ a: { nodes: 2 } }, 3, [{ nodes: 4 }]]);
  assert.deepEqual(leaveOutMembers({ nodes: 1 }, ["nodes"]), { nodes: 1 }, "an answer that is not a list");
});

test("a text's length in UTF-8 is weighed against a bound without encoding it", () => {
  const cases: [string, string, number, boolean][] = [
    ["ASCII at the bound", "a".repeat(10), 10, false],
    ["ASCII past it", "a".repeat(11), 10, true],
    ["two-byte characters", "é".repeat(5), 10, false],
    ["two-byte characters past it", "é".repeat(6), 10, true],
    ["three-byte characters, short in code units", "€".repeat(4), 11, true],
    ["three-byte characters within", "€".repeat(4), 12, false],
    ["a surrogate pair is four bytes", "😀😀", 8, false],
    ["a surrogate pair past it", "😀😀😀", 11, true],
    ["a lone surrogate travels as three bytes", "\ud83d".repeat(3), 9, false],
    ["lone surrogates past it", "\ud83d".repeat(4), 11, true],
    ["empty", "", 0, false],
  ];
  for (const [what, text, most, longer] of cases) {
    assert.equal(longerInUtf8(text, most), longer, what);
    assert.equal(longerInUtf8(text, most), encode(text).length > most, `${what}, as TextEncoder counts`);
  }
});
