// The two demonstration projects, added on request.
import { useSignal } from "@preact/signals";
import { addDemonstrationData } from "../../state/data_folder";
import { confirm } from "../../state/notices";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

export function DemoData() {
  const asking = useSignal(false);
  // The dialog closes whatever the outcome: a failure is told in the notices.
  const add = async () => {
    if (await addDemonstrationData()) confirm("The demonstration projects were added");
    return true;
  };
  return (
    <section class="panel" aria-labelledby="demo-heading">
      <h2 id="demo-heading" class="panel-title">
        Demonstration data
      </h2>
      <p class="panel-note">
        Adds two example projects with tasks, wiki pages, topics, meeting notes and more, to explore what Tessel can
        hold.
      </p>
      <p class="warning-note">
        If the demonstration projects are here already, their content is reset to the original examples.
      </p>
      <button type="button" class="button" onClick={() => (asking.value = true)}>
        Add demonstration data…
      </button>
      {asking.value && (
        <ConfirmDialog
          title="Add the demonstration projects?"
          tone="plain"
          keepLabel="Cancel"
          confirmLabel="Add demonstration data"
          onConfirm={add}
          onClose={() => (asking.value = false)}
        >
          <p>
            Two example projects are written into the data folder. Where they exist already, what you changed in them is
            replaced by the original examples.
          </p>
        </ConfirmDialog>
      )}
    </section>
  );
}
