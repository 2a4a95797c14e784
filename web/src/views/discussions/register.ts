// The discussion views of a project: topics with their threads and messages, meeting notes and
// people, and their styles.
import { MeetingsView } from "../meetings/MeetingsView";
import { PeopleView } from "../people/PeopleView";
import { registerProjectView } from "../sections";
import { TopicsView } from "../topics/TopicsView";
import "./discussions.css";

registerProjectView({ key: "topics", label: "Topics", component: TopicsView });
registerProjectView({ key: "meetings", label: "Meeting notes", component: MeetingsView });
registerProjectView({ key: "actors", label: "People", component: PeopleView });
