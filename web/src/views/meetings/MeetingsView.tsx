// A project's meeting notes: the list, newest day first, beside the note shown: its title and day
// (changed together), deleting it, and its content in the editor. A note is addressed as
// "#/project/<project>/meetings/<note id>[/<node id>]"; without one, the newest is shown.
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import type { MeetingNoteDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";
import { formatDay, today } from "../../state/days";
import { addMeeting, changeMeeting, loadMeetings, meetingDay, meetings, removeMeeting } from "../../state/meetings";
import { navigate, routeHash } from "../../state/router";
import { FormDialog } from "../../ui/FormDialog";
import { ConfirmDialog } from "../discussions/ConfirmDialog";
import { RecordPane } from "../discussions/RecordPane";
import type { ProjectViewProps } from "../sections";
import { DayField } from "./DayField";

function dayText(meeting: MeetingNoteDto): string {
  const day = meetingDay(meeting);
  return /^\d{4}-\d{2}-\d{2}$/.test(day) ? formatDay(day) : day;
}

function NewMeetingDialog(props: { projectId: string; onClose: () => void }) {
  const title = useSignal("");
  const day = useSignal(today());
  const create = async () => {
    const meeting = await addMeeting(props.projectId, title.value, day.value);
    if (meeting) navigate({ name: "project", id: props.projectId, section: "meetings", item: meeting.id });
    return meeting !== undefined;
  };
  return (
    <FormDialog title="New meeting note" submitLabel="Create note" onSubmit={create} onClose={props.onClose}>
      <label class="field">
        <span class="field-label">Title</span>
        <input class="text-input" type="text" value={title.value} onInput={(event) => (title.value = event.currentTarget.value)} autoFocus />
      </label>
      <DayField label="Date" value={day.value} onChange={(value) => (day.value = value)} />
    </FormDialog>
  );
}

function MeetingHeader({ meeting }: { meeting: MeetingNoteDto }) {
  const editing = useSignal(false);
  const title = useSignal(meeting.title);
  const day = useSignal(meetingDay(meeting));
  const busy = useSignal(false);
  const deleting = useSignal(false);
  const save = async (event: Event) => {
    event.preventDefault();
    busy.value = true;
    const saved = await changeMeeting(meeting, title.value, day.value);
    busy.value = false;
    if (saved) editing.value = false;
  };
  const remove = async () => {
    const removed = await removeMeeting(meeting);
    if (removed) navigate({ name: "project", id: meeting.projectId, section: "meetings" });
    return removed;
  };
  return (
    <header class="record-header">
      {editing.value ? (
        <form class="record-edit" onSubmit={save} aria-label="Title and date">
          <label class="field">
            <span class="field-label">Title</span>
            <input class="text-input" type="text" value={title.value} onInput={(event) => (title.value = event.currentTarget.value)} autoFocus />
          </label>
          <DayField label="Date" value={day.value} onChange={(value) => (day.value = value)} />
          <div class="button-row">
            <button type="submit" class="button-primary" disabled={busy.value}>
              Save
            </button>
            <button type="button" class="button-quiet" onClick={() => (editing.value = false)}>
              Cancel
            </button>
          </div>
        </form>
      ) : (
        <>
          <div class="record-heading">
            <h2 class="record-title">{meeting.title}</h2>
            <p class="record-subtitle">{dayText(meeting)}</p>
          </div>
          <div class="button-row">
            <button
              type="button"
              class="button-quiet"
              onClick={() => {
                title.value = meeting.title;
                day.value = meetingDay(meeting);
                editing.value = true;
              }}
            >
              Rename or re-date
            </button>
            <button type="button" class="button-quiet danger-text" onClick={() => (deleting.value = true)}>
              Delete note
            </button>
          </div>
        </>
      )}
      {deleting.value && (
        <ConfirmDialog
          title={`Delete “${meeting.title}”?`}
          keepLabel="Keep the note"
          confirmLabel="Delete note"
          onConfirm={remove}
          onClose={() => (deleting.value = false)}
        >
          <p>The meeting note and its content are removed. Mentions of it and links to it stay as they are.</p>
        </ConfirmDialog>
      )}
    </header>
  );
}

export function MeetingsView({ project, item, anchor }: ProjectViewProps) {
  const creating = useSignal(false);
  useEffect(() => {
    void loadMeetings(project.id);
  }, [project.id]);
  const list = meetings.all.value.get(project.id);
  const shown = list && (item ? list.find((meeting) => meeting.id === item) : list[0]);
  const missing = !!list && !!item && !shown;
  useEffect(() => {
    if (missing) void loadMeetings(project.id);
  }, [missing, item]);
  return (
    <div class="records-layout">
      <RecordPane
        label="Meeting notes"
        createLabel="New note"
        onCreate={() => (creating.value = true)}
        entries={list?.map((meeting) => ({
          id: meeting.id,
          label: meeting.title,
          detail: dayText(meeting),
          href: routeHash({ name: "project", id: project.id, section: "meetings", item: meeting.id }),
        }))}
        current={shown?.id}
        empty="No meeting notes yet."
      />
      {list === undefined ? null : shown ? (
        <article class="record-detail" aria-label={shown.title}>
          <MeetingHeader key={shown.id} meeting={shown} />
          <ContentTree
            key={shown.id}
            contextId={shown.id}
            contextType="meeting"
            projectId={project.id}
            label={`Notes of ${shown.title}`}
            {...(anchor ? { anchor } : {})}
          />
        </article>
      ) : (
        <div class="record-detail">
          <div class="empty-state">
            <p>{item ? "This meeting note does not exist, or no longer does." : "This project has no meeting notes yet."}</p>
            <button type="button" class="button-primary" onClick={() => (creating.value = true)}>
              Write the first note
            </button>
          </div>
        </div>
      )}
      {creating.value && <NewMeetingDialog projectId={project.id} onClose={() => (creating.value = false)} />}
    </div>
  );
}
