// @ts-check
// Runs every bundled unit test (*.test.mjs) of a folder with Node's own test runner.
//
//   node run_tests.mjs --folder DIR
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import path from "node:path";
import { argumentsOf } from "./arguments.mjs";

const options = argumentsOf(process.argv.slice(2), ["folder"]);
const files = readdirSync(options.folder)
  .filter((name) => name.endsWith(".test.mjs"))
  .sort()
  .map((name) => path.join(options.folder, name));
if (files.length === 0) {
  console.error(`no tests in ${options.folder}`);
  process.exit(1);
}
const run = spawnSync(process.execPath, ["--test", ...files], { stdio: "inherit" });
process.exit(run.status ?? 1);
