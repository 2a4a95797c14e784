// @ts-check
// Fails when the committed client differs from what the backend's command descriptions give now.
//
//   node check_client.mjs --describe PATH/TO/describe_commands --client ../src/backend/commands.ts
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { argumentsOf } from "./arguments.mjs";
import { generateClient } from "./client_generator.mjs";

const options = argumentsOf(process.argv.slice(2), ["describe", "client"]);
const descriptions = execFileSync(options.describe, { encoding: "utf8", maxBuffer: 64 << 20 });
const expected = generateClient(JSON.parse(descriptions));
const committed = await readFile(options.client, "utf8");
if (committed !== expected) {
  const committedLines = committed.split("\n");
  const expectedLines = expected.split("\n");
  let line = 0;
  while (line < expectedLines.length && committedLines[line] === expectedLines[line]) line++;
  console.error(
    `${options.client} is stale from line ${line + 1}:\n` +
      `  committed: ${committedLines[line] ?? "(end of file)"}\n` +
      `  expected:  ${expectedLines[line] ?? "(end of file)"}\n` +
      "Build the target page_client to write it anew, and commit it.",
  );
  process.exit(1);
}
console.log(`${options.client} matches the command descriptions`);
