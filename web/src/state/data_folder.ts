// Changes of the whole data folder from the settings: the demonstration data added, every record
// erased. Each holds every other write back while it runs, and the page forgets every list it
// held afterwards, whatever the outcome, since the folder may have changed part way.
import { purgeAllData, seedDemoData } from "../backend/commands";
import { dropAllCaches } from "./caches";
import { loadProjects } from "./projects";
import { write } from "./writes";
import { writeKey } from "./write_keys";

async function rewriteFolder(action: string, work: () => Promise<unknown>): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "data-folder" }), action, work);
  dropAllCaches();
  await loadProjects();
  return outcome.ok;
}

export function addDemonstrationData(): Promise<boolean> {
  return rewriteFolder("Couldn't add the demonstration data", () => seedDemoData());
}

export function eraseAllData(): Promise<boolean> {
  return rewriteFolder("Couldn't erase the data", () => purgeAllData());
}
