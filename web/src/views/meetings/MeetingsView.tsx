// A project's meeting notes: the list, newest day first, beside the note shown: its title and day
// (changed together), deleting it, and its content in the editor. A note is addressed as
// "#/project/<project>/meetings/<note id>[/<node id>]"; without one, the newest is shown.
import { useSignal, type Signal } from "@preact/signals";
import { useEffect, useLayoutEffect } from "preact/hooks";
import type { MeetingNoteDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";
import { formatDay } from "../../state/formats";
import { today } from "../../state/time_and_order";
import { addMeeting, changeMeeting, loadMeetings, meetingDay, meetings, removeMeeting } from "../../state/meetings";
import { navigate, routeHash } from "../../state/router";
import { FormDialog } from "../../ui/FormDialog";
import { RecordHeaderForm } from "../../ui/RecordHeaderForm";
import { RecordPane } from "../../ui/RecordPane";
import { firstField, focusNewRecord } from "../../ui/focus";
import type { ProjectViewProps } from "../../state/projects";
import { DayField } from "../../ui/DayField";

function dayText(meeting: MeetingNoteDto): string {
  const day = meetingDay(meeting);
  return /^\d{4}-\d{2}-\d{2}$/.test(day) ? formatDay(day) : day;
}

// The title and day, as a new note asks for them and as they are changed.
function MeetingFields(props: { title: Signal<string>; day: Signal<string> }) {
  const { title, day } = props;
  return (
    <>
      <label class="field">
        <span class="field-label">Title</span>
        <input
          class="text-input"
          type="text"
          value={title.value}
          onInput={(event) => (title.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
      <DayField label="Date" value={day.value} onChange={(value) => (day.value = value)} />
    </>
  );
}

function NewMeetingDialog(props: { projectId: string; onClose: () => void }) {
  const title = useSignal("");
  const day = useSignal(today());
  const create = async () => {
    const meeting = await addMeeting(props.projectId, title.value, day.value);
    if (meeting) {
      navigate({ name: "project", id: props.projectId, section: "meetings", item: meeting.id });
      // The new note opens with the focus in its content.
      focusNewRecord(() => firstField(`.record-detail[data-meeting="${CSS.escape(meeting.id)}"] .content-tree`));
    }
    return meeting !== undefined;
  };
  return (
    <FormDialog title="New meeting note" submitLabel="Create note" onSubmit={create} onClose={props.onClose}>
      <MeetingFields title={title} day={day} />
    </FormDialog>
  );
}

function MeetingHeader({ meeting }: { meeting: MeetingNoteDto }) {
  const title = useSignal(meeting.title);
  const day = useSignal(meetingDay(meeting));
  return (
    <RecordHeaderForm
      formLabel="Title and date"
      editLabel="Rename or re-date"
      begin={() => {
        title.value = meeting.title;
        day.value = meetingDay(meeting);
      }}
      save={() => changeMeeting(meeting, title.value, day.value)}
      fields={<MeetingFields title={title} day={day} />}
      heading={
        <div class="record-heading">
          <h2 class="record-title">{meeting.title}</h2>
          <p class="record-subtitle">{dayText(meeting)}</p>
        </div>
      }
      deletion={{
        buttonLabel: "Delete note",
        title: `Delete “${meeting.title}”?`,
        keepLabel: "Keep the note",
        explanation: (
          <p>
            The meeting note and its content are removed. Mentions of it and links to it stay as they are. This cannot
            be undone.
          </p>
        ),
        remove: () => removeMeeting(meeting),
        leaveTo: { name: "project", id: meeting.projectId, section: "meetings" },
      }}
    />
  );
}

export function MeetingsView({ project, item, anchor }: ProjectViewProps) {
  const creating = useSignal(false);
  // Asked for as the view is drawn, so what was read ahead is taken at once, not a frame later.
  useLayoutEffect(() => {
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
        <article class="record-detail" aria-label={shown.title} data-meeting={shown.id}>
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
            <p>
              {item ? "This meeting note does not exist, or no longer does." : "This project has no meeting notes yet."}
            </p>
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
