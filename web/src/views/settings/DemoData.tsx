// The two demonstration projects, added on request.
import { useSignal } from "@preact/signals";
import { seedDemoData } from "../../backend/commands";
import { dropAllCaches } from "../../state/caches";
import { confirm } from "../../state/notices";
import { loadProjects } from "../../state/projects";
import { write } from "../../state/writes";
import { Dialog } from "../../ui/Dialog";

export function DemoData() {
  const asking = useSignal(false);
  const busy = useSignal(false);
  const add = async () => {
    busy.value = true;
    const outcome = await write("demo", "Couldn't add the demonstration data", () => seedDemoData());
    busy.value = false;
    asking.value = false;
    dropAllCaches();
    await loadProjects();
    if (outcome.ok) confirm("The demonstration projects were added");
  };
  return (
    <section class="panel" aria-labelledby="demo-heading">
      <h2 id="demo-heading" class="panel-title">
        Demonstration data
      </h2>
      <p class="panel-note">
        Adds two example projects with tasks, wiki pages, topics, meeting notes and more, to explore
        what Tessel can hold.
      </p>
      <p class="warning-note">
        If the demonstration projects are here already, their content is reset to the original
        examples.
      </p>
      <button type="button" class="button" onClick={() => (asking.value = true)}>
        Add demonstration data…
      </button>
      {asking.value && (
        <Dialog
          title="Add the demonstration projects?"
          onClose={() => (asking.value = false)}
          actions={
            <>
              <button type="button" class="button-quiet" onClick={() => (asking.value = false)}>
                Cancel
              </button>
              <button type="button" class="button-primary" disabled={busy.value} onClick={add}>
                Add demonstration data
              </button>
            </>
          }
        >
          <p>
            Two example projects are written into the data folder. Where they exist already, what you
            changed in them is replaced by the original examples.
          </p>
        </Dialog>
      )}
    </section>
  );
}
