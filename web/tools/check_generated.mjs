// @ts-check
// Fails when a generated file in the source tree differs from what its generator writes from the
// backend now: the command client from the command descriptions, or the demonstration documents
// from the seeder.
//
//   node check_generated.mjs --run PATH/TO/describe_commands --generator client --file ../src/backend/commands.ts
//   node check_generated.mjs --run PATH/TO/seed_documents --generator demo-documents
//        --file ../tests/data/demo_documents.ts
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { argumentsOf } from "./arguments.mjs";
import { generateClient } from "./client_generator.mjs";
import { generateDemoDocuments } from "./demo_documents_generator.mjs";

/** @type {Record<string, { write: (input: any) => string, target: string }>} */
const generators = {
  client: { write: generateClient, target: "page_client" },
  "demo-documents": { write: generateDemoDocuments, target: "page_demo_documents" },
};

const options = argumentsOf(process.argv.slice(2), ["run", "generator", "file"]);
const generator = generators[options.generator];
if (!generator) {
  console.error(`unknown generator ${options.generator}: one of ${Object.keys(generators).join(", ")}`);
  process.exit(2);
}
const input = execFileSync(options.run, { encoding: "utf8", maxBuffer: 64 << 20 });
const expected = generator.write(JSON.parse(input));
const committed = await readFile(options.file, "utf8");
if (committed !== expected) {
  const committedLines = committed.split("\n");
  const expectedLines = expected.split("\n");
  let line = 0;
  while (line < expectedLines.length && committedLines[line] === expectedLines[line]) line++;
  console.error(
    `${options.file} is stale from line ${line + 1}:\n` +
      `  committed: ${committedLines[line] ?? "(end of file)"}\n` +
      `  expected:  ${expectedLines[line] ?? "(end of file)"}\n` +
      `Build the target ${generator.target} to write it anew, and commit it.`,
  );
  process.exit(1);
}
console.log(`${options.file} matches what ${options.generator} writes`);
