// A project's meeting notes as the page holds them: newest day first, ties by id, as the backend
// lists them; created, renamed and re-dated, deleted. A note's day is the day it was stored for,
// read from its text and never moved through the local clock. The mention menus and the quick
// switcher read the lists held here.
import { takeAhead } from "./ahead";
import {
  createMeeting,
  deleteMeeting,
  getMeeting,
  listMeetings,
  updateMeeting,
  type MeetingNoteDto,
} from "../backend/commands";
import { dayOf, sortByMoment } from "./time_and_order";
import { onProjectRemoved } from "./projects";
import { recordLists, replaced } from "./record_lists";
import { forgetLookup } from "./record_lookups";
import { attempt, confirm } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const meetings = recordLists<MeetingNoteDto>();
onProjectRemoved((projectId) => {
  meetings.forget(projectId);
  forgetLookup("meetings");
});

// The note's day as "YYYY-MM-DD"; the stored text when it holds none.
export function meetingDay(meeting: Pick<MeetingNoteDto, "date">): string {
  return dayOf(meeting.date) ?? meeting.date;
}

// Newest first, as the backend lists them; a date that is no time sorts last.
export function sortMeetings(list: readonly MeetingNoteDto[]): MeetingNoteDto[] {
  return sortByMoment(list, (meeting) => meeting.date, true);
}

// A list entry carries no content, as the backend's listing does not.
function listed(meeting: MeetingNoteDto): MeetingNoteDto {
  const { nodes: _, ...rest } = meeting;
  return rest;
}

export async function loadMeetings(projectId: string): Promise<void> {
  const list = await attempt("Couldn't list the meeting notes", () =>
    takeAhead(`meetings:${projectId}`, () => listMeetings({ projectId })),
  );
  if (list) meetings.set(projectId, list);
}

// The project's notes as held, listed once when they are not (or anew when `again`); rejects when
// they cannot be read.
export function meetingsOf(projectId: string, again = false): Promise<readonly MeetingNoteDto[]> {
  return meetings.read(projectId, () => listMeetings({ projectId }), again);
}

function forgetMentions(meeting: Pick<MeetingNoteDto, "id" | "projectId">): void {
  forgetLookup("meetings", meeting.id);
}

export async function addMeeting(projectId: string, title: string, day: string): Promise<MeetingNoteDto | undefined> {
  const outcome = await write(writeKey({ kind: "meetings", projectId }), "Couldn't create the meeting note", () =>
    createMeeting({ projectId, title, dateIso: day }),
  );
  if (!outcome.ok) return undefined;
  meetings.change(projectId, (list) => sortMeetings(replaced(list, listed(outcome.value))));
  forgetMentions(outcome.value);
  return outcome.value;
}

// Renames and re-dates a note; gives true when the backend took it.
export async function changeMeeting(meeting: MeetingNoteDto, title: string, day: string): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "meetings", projectId: meeting.projectId }),
    "Couldn't change the meeting note",
    async () => {
      await updateMeeting({ id: meeting.id, title, dateIso: day });
      return getMeeting({ id: meeting.id });
    },
  );
  if (!outcome.ok) return false;
  meetings.change(meeting.projectId, (list) => sortMeetings(replaced(list, listed(outcome.value))));
  forgetMentions(meeting);
  return true;
}

export async function removeMeeting(meeting: MeetingNoteDto): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "meetings", projectId: meeting.projectId }),
    "Couldn't delete the meeting note",
    () => deleteMeeting({ id: meeting.id }),
  );
  if (!outcome.ok) return false;
  meetings.change(meeting.projectId, (list) => list.filter((entry) => entry.id !== meeting.id));
  forgetMentions(meeting);
  confirm(`Meeting note “${meeting.title}” deleted`);
  return true;
}
