/*
 * Turns a compact text table of command signatures into structured descriptions for typed
 * bindings. The rows are walked in table order: each parameter string is split at its spaces, each
 * type word is parsed recursively into a DescribedType, and documentation is looked up by command
 * name in a second, smaller table. Record names met while parsing are registered in the caller's
 * TypeCollection, so that collection is an output as much as the returned vector is. Both tables
 * are constexpr data and nothing here keeps mutable state between calls. A separate function
 * prints a finished description as one line.
 */
#include "command/descriptions.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "command/table.hpp"

namespace tessel::command_registry {
namespace {

using dto::DescribedType;
using Kind = DescribedType::Kind;

// One command: its parameter names in order, each with its type after a colon where it is not a
// string ("state" and "app" are the program's own), and its answer ("null" for none, "[T]" for a
// list of T, "?T" for T or null).
struct CommandSignature {
  // The key that joins a row to its documentation. The match is exact, so renaming a command here
  // without renaming its entry in kDocumentation drops the documentation with no error.
  std::string_view name;
  // Words are separated by exactly one space and a type word holds none, because the parser cuts
  // at every space. In "state id done:bool" the program supplies the first word, "id" is a text
  // and "done" is a flag.
  std::string_view parameters;
  // Written in the same type words as the parameters, with one difference: the type is always
  // spelled out here, so a text answer is "text", whereas a parameter without a colon is a text by
  // default.
  std::string_view answer;
};

// In the order of the command table.
constexpr std::array<CommandSignature, kCommandCount> kSignatures = {{
    {"get_info", "state", "SettingsInfoDto"},
    {"save_config", "state json_data_dir", "null"},
    {"save_atlassian_config", "state email jira_token confluence_token", "null"},
    {"pick_folder", "app", "text"},
    {"get_overview_filters", "state", "OverviewFiltersDto"},
    {"save_overview_filters", "state project_filter resource_type priority_filter", "null"},
    {"get_due_windows", "state", "DueWindowsDto"},
    {"save_due_windows", "state reminder_days:i32 deadline_days:i32", "null"},
    {"get_reminder_panel_project", "state", "text"},
    {"save_reminder_panel_project", "state project_id", "null"},
    {"get_theme", "state", "text"},
    {"set_theme", "state name", "null"},
    {"reveal_folder", "path", "null"},
    {"open_url", "url", "null"},
    {"needs_migration", "state", "bool"},
    {"run_migration", "state on_event:channel<MigrationEventDto>", "null"},
    {"create_backup", "state", "text"},
    {"list_backups", "state", "[BackupInfoDto]"},
    {"delete_backup", "state filename", "null"},
    {"rename_backup", "state old_filename new_filename", "null"},
    {"restore_backup", "state filename", "null"},
    {"pick_backups_folder", "app", "text"},
    {"save_backups_dir", "state path", "null"},
    {"list_projects", "state", "[ProjectDto]"},
    {"create_project", "state name", "ProjectDto"},
    {"rename_project", "state id name", "null"},
    {"pick_and_set_project_image", "app state id", "?ProjectDto"},
    {"clear_project_image", "state id", "null"},
    {"set_project_deadline", "state id deadline_id", "null"},
    {"set_project_sections", "state id sections:[text]", "ProjectDto"},
    {"get_node_tree", "state context_id context_type", "[NodeDto]"},
    {"get_node_definitions", "state", "[NodeDefinitionDto]"},
    {"ensure_node_context", "state context_id context_type project_id", "null"},
    {"create_node", "state req:CreateNodeRequestDto", "NodeDto"},
    {"create_node_after", "state context_id context_type after_id node_type", "NodeDto"},
    {"update_node_content", "state context_id context_type id content:ContentDto", "null"},
    {"move_node", "state context_id context_type id new_parent_id position:i32", "null"},
    {"delete_node", "state context_id context_type id", "null"},
    {"list_wiki_pages", "state project_id", "[WikiPageDto]"},
    {"list_wiki_pages_with_nodes", "state project_id", "[WikiPageDto]"},
    {"get_wiki_page", "state id", "WikiPageDto"},
    {"find_wiki_backlinks", "state page_id", "[BacklinkDto]"},
    {"create_wiki_page", "state project_id parent_page_id title", "WikiPageDto"},
    {"rename_wiki_page", "state id title", "null"},
    {"delete_wiki_page", "state id", "null"},
    {"list_meetings", "state project_id", "[MeetingNoteDto]"},
    {"get_meeting", "state id", "MeetingNoteDto"},
    {"create_meeting", "state project_id title date_iso", "MeetingNoteDto"},
    {"update_meeting", "state id title date_iso", "null"},
    {"delete_meeting", "state id", "null"},
    {"list_actors", "state project_id", "[ActorDto]"},
    {"get_actor", "state id", "ActorDto"},
    {"create_actor", "state project_id name last_name", "ActorDto"},
    {"update_actor", "state id name last_name attributes:ContentDto", "null"},
    {"delete_actor", "state id", "null"},
    {"delete_project", "state id", "null"},
    {"list_tasks", "state", "[TaskDto]"},
    {"create_task", "state project_id title start_now:bool", "TaskDto"},
    {"update_task_title", "state id title", "null"},
    {"add_checklist_item", "state task_id text", "ChecklistItemDto"},
    {"rename_checklist_item", "state task_id item_id text", "null"},
    {"set_checklist_item_done", "state task_id item_id done:bool", "null"},
    {"delete_checklist_item", "state task_id item_id", "null"},
    {"move_checklist_item", "state task_id item_id to_index:i32", "null"},
    {"move_task", "state id after_id before_id", "null"},
    {"set_task_started_at", "state id date_iso", "null"},
    {"set_task_done_at", "state id date_iso", "null"},
    {"set_task_project", "state id project_id", "text"},
    {"set_task_priority", "state id priority", "null"},
    {"add_task_dependency", "state id blocker_id", "null"},
    {"remove_task_dependency", "state id blocker_id", "null"},
    {"set_task_deadline", "state id deadline_id", "null"},
    {"set_task_group", "state id group_id", "null"},
    {"set_task_status", "state id status_id", "null"},
    {"set_task_builtin_status", "state id status", "null"},
    {"set_task_attributes", "state id attributes:ContentDto", "null"},
    {"delete_task", "state id", "null"},
    {"list_task_groups", "state project_id", "[TaskGroupDto]"},
    {"list_all_task_groups", "state", "[TaskGroupDto]"},
    {"create_task_group", "state project_id name", "TaskGroupDto"},
    {"rename_task_group", "state id name", "null"},
    {"delete_task_group", "state id", "null"},
    {"list_statuses", "state", "[StatusDto]"},
    {"create_status", "state name", "StatusDto"},
    {"rename_status", "state id name", "null"},
    {"delete_status", "state id", "null"},
    {"list_deadlines", "state project_id", "[DeadlineDto]"},
    {"list_all_deadlines", "state", "[DeadlineDto]"},
    {"create_deadline", "state project_id name date_iso description", "DeadlineDto"},
    {"update_deadline", "state id name date_iso description", "DeadlineDto"},
    {"set_deadline_done", "state id done:bool", "DeadlineDto"},
    {"delete_deadline", "state id", "null"},
    {"find_deadline_references", "state id", "[ReferenceDto]"},
    {"create_reminder", "state project_id node_id context_id context_type message trigger_at_iso",
     "ReminderDto"},
    {"update_reminder", "state id message trigger_at_iso", "ReminderDto"},
    {"get_reminder", "state id", "ReminderDto"},
    {"list_reminders", "state", "[ReminderDto]"},
    {"dismiss_reminder", "state id", "null"},
    {"undismiss_reminder", "state id", "null"},
    {"delete_reminder", "state id", "null"},
    {"get_standup_day", "state project_id day", "?StandupDto"},
    {"create_standup", "state project_id day", "StandupDto"},
    {"delete_standup", "state id", "null"},
    {"list_standups", "state project_id", "[StandupDto]"},
    {"list_topics", "state project_id", "[TopicDto]"},
    {"get_topic", "state id", "TopicDto"},
    {"create_topic", "state project_id name description", "TopicDto"},
    {"update_topic", "state id name description", "TopicDto"},
    {"delete_topic", "state id", "null"},
    {"close_topic", "state id resolution", "null"},
    {"reopen_topic", "state id", "null"},
    {"set_topic_resolution", "state id resolution", "null"},
    {"add_topic_link", "state topic_id resource_id resource_type resource_title", "TopicLinkDto"},
    {"remove_topic_link", "state topic_id link_id", "null"},
    {"save_topic_description_nodes", "state topic_id nodes_json", "null"},
    {"list_threads", "state topic_id", "[ThreadDto]"},
    {"create_thread", "state topic_id name", "ThreadDto"},
    {"rename_thread", "state id name", "null"},
    {"delete_thread", "state id", "null"},
    {"list_messages", "state thread_id", "[MessageDto]"},
    {"add_message", "state thread_id body author", "MessageDto"},
    {"delete_message", "state id", "null"},
    {"pick_markdown_file", "app", "text"},
    {"read_markdown_file", "path", "text"},
    {"open_markdown_file", "path", "null"},
    {"open_link", "url", "null"},
    {"upload_attachment", "state project_id filename mime_type data:[u8]", "AttachmentDto"},
    {"pick_and_upload_attachment", "app state project_id", "?AttachmentDto"},
    {"get_attachment_data_url", "state id project_id", "text"},
    {"get_attachment_path", "state id project_id", "text"},
    {"delete_attachment", "state id project_id", "null"},
    {"list_attachments", "state project_id", "[AttachmentDto]"},
    {"add_attachment_reference", "state attachment_id context_type context_id", "null"},
    {"remove_attachment_reference", "state attachment_id context_type context_id", "i32"},
    {"count_attachment_references", "state attachment_id", "i32"},
    {"list_attachment_references", "state attachment_id", "[AttachmentReferenceDto]"},
    {"fetch_link_preview", "state url", "LinkPreviewDto"},
    {"seed_demo_data", "state", "null"},
    {"purge_all_data", "state", "null"},
}};

// Pairs a command name with its documentation, kept apart from the signatures because few commands
// have any.
struct Documentation {
  std::string_view name;
  std::string_view text;
};

// The order of entries does not matter, since they are found by name. The size is written out, so
// a ninth entry needs the 8 raised or the table does not compile. Adjacent literals join into one
// text: each line starts with a space and all but the last end in a newline.
constexpr std::array<Documentation, 8> kDocumentation = {{
    {"pick_folder",
     " A native folder picker; answers the empty text when the user cancels, as the earlier\n"
     " generation did."},
    {"run_migration",
     " Runs the data-migration steps. Every migration event goes over the on_event channel, so\n"
     " that each reaches the call that asked for it; a send that fails because the page is gone\n"
     " leaves the run to finish."},
    {"pick_backups_folder",
     " A native folder picker for the folder where backups go; the empty text when cancelled, as\n"
     " the earlier generation answered."},
    {"pick_and_set_project_image",
     " A native file picker for the project's image, with the earlier generation's title and\n"
     " filter; null when cancelled, as the earlier generation answered."},
    {"move_node",
     " Moves a node. A position beyond the 32-bit integer range is refused at the command\n"
     " boundary, since the earlier generation's integers are wider and the page's positions are\n"
     " small."},
    {"find_wiki_backlinks",
     " The list of where the page is linked from: every stored rich text that mentions the page."},
    {"pick_markdown_file",
     " A native file picker on markdown files, with the earlier generation's title and filter;\n"
     " the empty text when cancelled, as the earlier generation answered."},
    {"pick_and_upload_attachment",
     " A native file picker with the earlier generation's title and no filter; the chosen file is\n"
     " saved as an attachment; null when cancelled, as the earlier generation answered."},
}};

// Builds a type that is complete from its kind alone, such as Text or Nothing, with no reference
// and no elements.
DescribedType simple(Kind kind) {
  return DescribedType{.kind = kind, .reference = {}, .elements = {}};
}

// Wraps element types in a container kind. The vector is taken by value and moved into the result.
// Element order carries meaning for Result, where the answer comes first and the rejection text
// second.
DescribedType around(Kind kind, std::vector<DescribedType> elements) {
  return DescribedType{.kind = kind, .reference = {}, .elements = std::move(elements)};
}

// Reads a type word of the tables above; a record's name registers the record.
DescribedType parse_type(std::string_view word, dto::TypeCollection& types) {
  // Removes one bracket from each end and parses what is left, so "[u8]" becomes a List of
  // UnsignedByte. Recursion lets the wrappers nest: "[?T]" would be a list of optionals and "?[T]"
  // an optional list.
  if (word.starts_with('[') && word.ends_with(']')) {
    return around(Kind::List, {parse_type(word.substr(1, word.size() - 2), types)});
  }
  // The mark is a prefix with no closing partner, so everything after it is the element:
  // "?ProjectDto" becomes an Optional around the ProjectDto record.
  if (word.starts_with('?')) return around(Kind::Optional, {parse_type(word.substr(1), types)});
  if (word.starts_with("channel<") && word.ends_with('>')) {
    // 8 is the length of "channel<", and 9 adds the closing '>'. For "channel<MigrationEventDto>",
    // 26 characters long, this takes 17 characters from position 8, which is "MigrationEventDto".
    return around(Kind::Channel, {parse_type(word.substr(8, word.size() - 9), types)});
  }
  // The fixed words are tested before any record lookup, so a record bearing one of these names
  // could not be reached from the tables.
  if (word == "text") return simple(Kind::Text);
  if (word == "bool") return simple(Kind::Boolean);
  if (word == "i32") return simple(Kind::Integer32);
  if (word == "u8") return simple(Kind::UnsignedByte);
  if (word == "null") return simple(Kind::Nothing);
  const std::optional<dto::Record> record = dto::record_named(word);
  // Describing the record is what registers it in the collection, also when it was reached through
  // a list, optional or channel. A word that names no record is not an error: it becomes
  // OpaqueAny, so a misspelt type in the tables shows up only as an opaque type in the result.
  return record ? types.describe(*record) : simple(Kind::OpaqueAny);
}

// Scans the table from the start, which is enough for its few entries. A command without an entry
// gets an empty view, which becomes the empty documentation text. The returned view points at a
// string literal and so stays valid for the whole run.
std::string_view documentation_of(std::string_view name) {
  for (const Documentation& entry : kDocumentation) {
    if (entry.name == name) return entry.text;
  }
  return {};
}

}  // namespace

// The collection is filled as a side effect while the rows are read. Within a row the arguments
// are parsed before the answer, so create_node reaches CreateNodeRequestDto before its NodeDto
// answer.
std::vector<CommandDescription> describe_commands(dto::TypeCollection& types) {
  std::vector<CommandDescription> descriptions;
  descriptions.reserve(kSignatures.size());
  // The table's size is kCommandCount, so a surplus row does not compile, but a row too few does:
  // the array is then padded with empty entries, and this loop would describe those as well.
  // Adding or removing a command has to change the count and the rows together.
  for (const CommandSignature& signature : kSignatures) {
    CommandDescription description;
    description.name = std::string(signature.name);
    description.documentation = std::string(documentation_of(signature.name));
    std::string_view rest = signature.parameters;
    // Each pass takes one word off the front of the parameter string. With "state id" the passes
    // see "state", then "id", and the string is then empty.
    while (!rest.empty()) {
      // After the last space find gives npos, and the minimum turns that into the remaining
      // length, so the final word is taken whole.
      const std::size_t end = std::min(rest.find(' '), rest.size());
      const std::string_view parameter = rest.substr(0, end);
      // Drops the word and the space behind it. The last word has no space behind it, so end + 1
      // would exceed the length by one, and remove_prefix must not be given more than the view
      // holds. This has to come before the skip below, or a skipped word would be read forever.
      rest.remove_prefix(std::min(end + 1, rest.size()));
      // Only the whole word counts, so these two names cannot be used for a parameter the page
      // supplies.
      if (parameter == "state" || parameter == "app") continue;
      const std::size_t colon = parameter.find(':');
      // Without a colon the position is npos, and substr then gives the whole word as the name.
      const std::string_view name = parameter.substr(0, colon);
      const std::string_view type =
          colon == std::string_view::npos ? std::string_view("text") : parameter.substr(colon + 1);
      // The name is copied as the table spells it, with no change of case, so the table itself has
      // to hold the snake-case form.
      description.arguments.emplace_back(std::string(name), parse_type(type, types));
    }
    // Every command gets a Result, including those that answer "null", whose first element is then
    // Nothing. The second element is always Text, because a command rejects with a text.
    description.result =
        around(Kind::Result, {parse_type(signature.answer, types), simple(Kind::Text)});
    descriptions.push_back(std::move(description));
  }
  return descriptions;
}

// Joins the name, the arguments and the result, leaving out documentation, deprecation and the
// asynchronous flag. A command without arguments keeps its empty parentheses, as in
// "list_tasks()".
std::string to_text(const CommandDescription& description) {
  std::string line = description.name + "(";
  for (std::size_t index = 0; index < description.arguments.size(); ++index) {
    // The separator goes before each argument but the first, so none trails at the end.
    if (index > 0) line += ", ";
    line += description.arguments[index].first + ": " +
            dto::to_text(description.arguments[index].second);
  }
  line += ")";
  // The result is optional in the description; without one the line ends at the closing
  // parenthesis.
  if (description.result) line += " -> " + dto::to_text(*description.result);
  return line;
}

}  // namespace tessel::command_registry
