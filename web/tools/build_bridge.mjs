// @ts-check
// Bundles the shell's bridge scripts (web/bridge/) with esbuild, each into one script that the
// program embeds and injects into the page's world or a script world of its own: page_bridge.js
// (with the answer reader's worker script inside it), command_relay.js and shell_relay.js. Each is
// an expression statement that reads the free name `shellSettings`, which the shell binds when it
// injects the script.
//
//   node build_bridge.mjs --node-modules DIR --out DIR
import { mkdir, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { argumentsOf } from "./arguments.mjs";

const options = argumentsOf(process.argv.slice(2), ["node-modules", "out"]);
const bridgeFolder = path.join(path.dirname(path.dirname(fileURLToPath(import.meta.url))), "bridge");
const out = path.resolve(options.out);
const require = createRequire(path.join(options["node-modules"], "noop.js"));
/** @type {typeof import("esbuild")} */
const esbuild = require("esbuild");

/** Bundles one entry into the text of one script. @param {string} entry @param {Record<string, string>} define */
async function bundle(entry, define = {}) {
  const built = await esbuild.build({
    entryPoints: [path.join(bridgeFolder, entry)],
    bundle: true,
    format: "iife",
    target: ["es2022", "safari16"],
    minify: true,
    legalComments: "none",
    write: false,
    define,
    logLevel: "warning",
  });
  const file = built.outputFiles[0];
  if (!file) throw new Error(`build_bridge: esbuild wrote nothing for ${entry}`);
  return file.text;
}

const answerReader = await bundle("answer_reader.ts");
const scripts = {
  "page_bridge.js": await bundle("page_bridge.ts", { answerReaderSource: JSON.stringify(answerReader) }),
  "command_relay.js": await bundle("command_relay.ts"),
  "shell_relay.js": await bundle("shell_relay.ts"),
};
await rm(out, { recursive: true, force: true });
await mkdir(out, { recursive: true });
for (const [name, text] of Object.entries(scripts)) await writeFile(path.join(out, name), text);
