// @ts-check
// Bundles each of the page's unit tests (tests/*.test.ts) into one ES module for Node's own test
// runner, with the page's modules and packages inside.
//
//   node build_tests.mjs --node-modules DIR --out DIR
import { readdir, rm, mkdir } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { argumentsOf } from "./arguments.mjs";

const options = argumentsOf(process.argv.slice(2), ["node-modules", "out"]);
const webFolder = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const testFolder = path.join(webFolder, "tests");
const require = createRequire(path.join(options["node-modules"], "noop.js"));
/** @type {typeof import("esbuild")} */
const esbuild = require("esbuild");

const tests = (await readdir(testFolder)).filter((name) => name.endsWith(".test.ts"));
await rm(options.out, { recursive: true, force: true });
await mkdir(options.out, { recursive: true });
await esbuild.build({
  entryPoints: tests.map((name) => path.join(testFolder, name)),
  bundle: true,
  platform: "node",
  format: "esm",
  target: "node18",
  outdir: options.out,
  outExtension: { ".js": ".mjs" },
  nodePaths: [path.resolve(options["node-modules"])],
  jsx: "automatic",
  jsxImportSource: "preact",
  logLevel: "warning",
});
