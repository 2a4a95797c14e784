// @ts-check
// Bundles the page with esbuild into one folder that the program embeds: index.html, app.js,
// app.css and any lazy chunks under chunks/. Fails when a file is over its size budget (gzip):
// the entry script 150 KB, the style sheet 20 KB, a lazy chunk 50 KB. Fails too when the entry
// script's static imports reach the editor's libraries, which belong in the lazy chunks.
//
//   node build_page.mjs --node-modules DIR --out DIR
import { readFile, rm, mkdir, writeFile, readdir } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { argumentsOf } from "./arguments.mjs";

const KB = 1024;
const budgets = { entryScript: 150 * KB, styleSheet: 20 * KB, chunk: 50 * KB };

const options = argumentsOf(process.argv.slice(2), ["node-modules", "out"]);
const webFolder = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const out = path.resolve(options.out);
const require = createRequire(path.join(options["node-modules"], "noop.js"));
/** @type {typeof import("esbuild")} */
const esbuild = require("esbuild");

await rm(out, { recursive: true, force: true });
await mkdir(out, { recursive: true });

const built = await esbuild.build({
  entryPoints: { app: path.join(webFolder, "src", "main.tsx") },
  bundle: true,
  splitting: true,
  format: "esm",
  target: ["es2022", "safari16"],
  minify: true,
  legalComments: "none",
  outdir: out,
  entryNames: "[name]",
  chunkNames: "chunks/[name]-[hash]",
  nodePaths: [path.resolve(options["node-modules"])],
  jsx: "automatic",
  jsxImportSource: "preact",
  logLevel: "warning",
  // Fonts come from the system's packages and are embedded beside the bundle under /fonts.
  external: ["/fonts/*"],
  metafile: true,
});

// Libraries that only the editor's lazy chunks may hold.
const chunkOnly = /(^|\/)node_modules\/(prosemirror-[^/]+|markdown-it)\//;

/** The inputs the entry script reaches through static imports, each with the path that reached
 * it first. @param {import("esbuild").Metafile} metafile @param {string} entry */
function staticallyReached(metafile, entry) {
  /** @type {Map<string, string[]>} */
  const reached = new Map([[entry, [entry]]]);
  const waiting = [entry];
  while (waiting.length > 0) {
    const input = /** @type {string} */ (waiting.shift());
    for (const edge of metafile.inputs[input]?.imports ?? []) {
      if (edge.kind === "dynamic-import" || edge.external || reached.has(edge.path)) continue;
      reached.set(edge.path, [...(reached.get(input) ?? []), edge.path]);
      waiting.push(edge.path);
    }
  }
  return reached;
}

const entryInput = Object.values(built.metafile.outputs).find((output) => output.entryPoint)?.entryPoint;
if (!entryInput) {
  console.error("build_page: the metafile names no entry point");
  process.exit(1);
}
const tooEarly = [...staticallyReached(built.metafile, entryInput)].filter(([input]) => chunkOnly.test(input));
if (tooEarly.length > 0) {
  const [input, route] = /** @type {[string, string[]]} */ (tooEarly[0]);
  console.error(`build_page: the entry script imports ${input}, which belongs in a lazy chunk (${route.join(" -> ")})`);
  process.exit(1);
}

const page = await readFile(path.join(webFolder, "src", "index.html"), "utf8");
await writeFile(path.join(out, "index.html"), page);

/** @param {string} folder @returns {Promise<string[]>} */
async function filesUnder(folder) {
  const entries = await readdir(folder, { withFileTypes: true });
  const files = [];
  for (const entry of entries) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) files.push(...(await filesUnder(full)));
    else files.push(full);
  }
  return files;
}

const overBudget = [];
for (const file of await filesUnder(out)) {
  const name = path.relative(out, file);
  const size = gzipSync(await readFile(file), { level: 9 }).length;
  const budget =
    name === "app.js"
      ? budgets.entryScript
      : name === "app.css"
        ? budgets.styleSheet
        : name.startsWith("chunks/")
          ? budgets.chunk
          : Infinity;
  if (size > budget) {
    overBudget.push(`${name} is ${(size / KB).toFixed(1)} KB gzip, over its ${budget / KB} KB budget`);
  }
}
if (overBudget.length > 0) {
  console.error(`build_page: ${overBudget.join("; ")}`);
  process.exit(1);
}
