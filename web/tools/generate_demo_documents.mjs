// @ts-check
// Writes the page's demonstration documents from what the seeder stores.
//
//   node generate_demo_documents.mjs --seed PATH/TO/seed_documents --out ../tests/data/demo_documents.ts
import { execFileSync } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { argumentsOf } from "./arguments.mjs";
import { generateDemoDocuments } from "./demo_documents_generator.mjs";

const options = argumentsOf(process.argv.slice(2), ["seed", "out"]);
const documents = JSON.parse(execFileSync(options.seed, { encoding: "utf8", maxBuffer: 64 << 20 }));
await writeFile(options.out, generateDemoDocuments(documents));
