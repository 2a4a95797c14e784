// @ts-check
// Lists every import of the page's modules as the TypeScript compiler parses them, for the page's
// layering check (src/tests/page_layering.py): comments, strings and line breaks anywhere in an
// import read as the bundler reads them. Reads folders from its input, one a line, and answers
// each with one line of JSON: each module's path relative to the folder, with its imports in the
// order written, each
// { "target": the module named, "typeOnly": it brings types alone, "dynamic": import() }.
// One process answers many folders, as the compiler takes a while to load.
//
//   node page_imports.mjs --node-modules DIR
import { readFile, readdir } from "node:fs/promises";
import { createRequire } from "node:module";
import { createInterface } from "node:readline";
import path from "node:path";
import { argumentsOf } from "./arguments.mjs";

const options = argumentsOf(process.argv.slice(2), ["node-modules"]);
const require = createRequire(path.join(path.resolve(options["node-modules"]), "noop.js"));
/** @type {typeof import("typescript")} */
const ts = require("typescript");

/** @param {string} folder @returns {Promise<string[]>} */
async function modulesUnder(folder) {
  const files = [];
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) files.push(...(await modulesUnder(full)));
    else if (/\.tsx?$/.test(entry.name)) files.push(full);
  }
  return files;
}

/** @typedef {{ target: string, typeOnly: boolean, dynamic: boolean }} Import */

/** An import or export of names is type-only when it says so, or when every name it lists does.
 * @param {boolean} marked @param {readonly { isTypeOnly: boolean }[] | undefined} names */
function typeOnly(marked, names) {
  return marked || (names !== undefined && names.length > 0 && names.every((name) => name.isTypeOnly));
}

/** @param {import("typescript").SourceFile} source @returns {Import[]} */
function importsOf(source) {
  /** @type {Import[]} */
  const found = [];
  /** @param {import("typescript").Node} node */
  const visit = (node) => {
    if (ts.isImportDeclaration(node) && ts.isStringLiteral(node.moduleSpecifier)) {
      const clause = node.importClause;
      const named = clause?.namedBindings && ts.isNamedImports(clause.namedBindings) ? clause.namedBindings : null;
      // A default or namespace import beside the names is a value.
      const names = clause && !clause.name && named ? named.elements : undefined;
      found.push({
        target: node.moduleSpecifier.text,
        typeOnly: clause !== undefined && typeOnly(clause.isTypeOnly, names),
        dynamic: false,
      });
    } else if (ts.isExportDeclaration(node) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)) {
      const names = node.exportClause && ts.isNamedExports(node.exportClause) ? node.exportClause.elements : undefined;
      found.push({ target: node.moduleSpecifier.text, typeOnly: typeOnly(node.isTypeOnly, names), dynamic: false });
    } else if (
      ts.isImportEqualsDeclaration(node) &&
      ts.isExternalModuleReference(node.moduleReference) &&
      ts.isStringLiteral(node.moduleReference.expression)
    ) {
      found.push({ target: node.moduleReference.expression.text, typeOnly: node.isTypeOnly, dynamic: false });
    } else if (
      ts.isCallExpression(node) &&
      node.expression.kind === ts.SyntaxKind.ImportKeyword &&
      node.arguments[0] &&
      ts.isStringLiteralLike(node.arguments[0])
    ) {
      found.push({ target: node.arguments[0].text, typeOnly: false, dynamic: true });
    } else if (
      ts.isImportTypeNode(node) &&
      ts.isLiteralTypeNode(node.argument) &&
      ts.isStringLiteral(node.argument.literal)
    ) {
      // import("…").Name in a type names the module's types alone.
      found.push({ target: node.argument.literal.text, typeOnly: true, dynamic: false });
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** @param {string} folder */
async function importsUnder(folder) {
  /** @type {Record<string, Import[]>} */
  const modules = {};
  for (const file of (await modulesUnder(folder)).sort()) {
    const text = await readFile(file, "utf8");
    const kind = file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
    const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, false, kind);
    modules[path.relative(folder, file).split(path.sep).join("/")] = importsOf(source);
  }
  return modules;
}

for await (const line of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
  if (line.trim() === "") continue;
  process.stdout.write(`${JSON.stringify(await importsUnder(path.resolve(line)))}\n`);
}
