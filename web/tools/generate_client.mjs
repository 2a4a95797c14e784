// @ts-check
// Writes the page's command client from the backend's command descriptions.
//
//   node generate_client.mjs --descriptions commands.json --out commands.ts
import { readFile, writeFile } from "node:fs/promises";
import { argumentsOf } from "./arguments.mjs";
import { generateClient } from "./client_generator.mjs";

const options = argumentsOf(process.argv.slice(2), ["descriptions", "out"]);
const descriptions = JSON.parse(await readFile(options.descriptions, "utf8"));
await writeFile(options.out, generateClient(descriptions));
