/*
 * Ties each command name to the function that runs it and finds an entry by name. The entries are
 * a compile-time array; on the first lookup whose length is in range, an index of array positions
 * by name length is built from it, and later lookups reuse that index. Neither changes afterwards,
 * so lookups from several threads need no lock. A new command needs its row and a higher
 * kCommandCount, and a name outside the present lengths also needs kShortestName or kLongestName
 * moved, since both the index and the lookup rely on those bounds.
 */
#include "command/table.hpp"

#include <array>
#include <vector>

#include "commands/actors.hpp"
#include "commands/atlassian.hpp"
#include "commands/attachments.hpp"
#include "commands/backups.hpp"
#include "commands/data.hpp"
#include "commands/deadlines.hpp"
#include "commands/links.hpp"
#include "commands/meetings.hpp"
#include "commands/migration.hpp"
#include "commands/nodes.hpp"
#include "commands/not_built.hpp"
#include "commands/projects.hpp"
#include "commands/reminders.hpp"
#include "commands/settings.hpp"
#include "commands/standups.hpp"
#include "commands/statuses.hpp"
#include "commands/task_groups.hpp"
#include "commands/tasks.hpp"
#include "commands/threads.hpp"
#include "commands/topics.hpp"
#include "commands/wiki.hpp"

namespace tessel::command_registry {
namespace {

using commands::not_built_yet;
namespace deadlines = commands::deadlines;
namespace reminders = commands::reminders;
namespace standups = commands::standups;
namespace statuses = commands::statuses;
namespace task_groups = commands::task_groups;
namespace tasks = commands::tasks;
namespace projects = commands::projects;

// Registration order; the command descriptions follow it too.
constexpr std::array<CommandEntry, kCommandCount> kTable = {{
    {"get_info", "settings", commands::settings::get_info},
    {"save_config", "settings", commands::settings::save_config},
    {"save_atlassian_config", "settings", commands::settings::save_atlassian_config},
    {"pick_folder", "settings", commands::settings::pick_folder},
    {"get_overview_filters", "settings", commands::settings::get_overview_filters},
    {"save_overview_filters", "settings", commands::settings::save_overview_filters},
    {"get_due_windows", "settings", commands::settings::get_due_windows},
    {"save_due_windows", "settings", commands::settings::save_due_windows},
    {"get_reminder_panel_project", "settings", commands::settings::get_reminder_panel_project},
    {"save_reminder_panel_project", "settings", commands::settings::save_reminder_panel_project},
    {"get_theme", "settings", commands::settings::get_theme},
    {"set_theme", "settings", commands::settings::set_theme},
    {"reveal_folder", "settings", commands::settings::reveal_folder},
    {"open_url", "shell", commands::shell::open_url},
    {"needs_migration", "migration", commands::migration::needs_migration},
    {"run_migration", "migration", commands::migration::run_migration},
    {"create_backup", "backups", commands::backups::create_backup},
    {"list_backups", "backups", commands::backups::list_backups},
    {"delete_backup", "backups", commands::backups::delete_backup},
    {"rename_backup", "backups", commands::backups::rename_backup},
    {"restore_backup", "backups", commands::backups::restore_backup},
    {"pick_backups_folder", "backups", commands::backups::pick_backups_folder},
    {"save_backups_dir", "backups", commands::backups::save_backups_dir},
    {"list_projects", "projects", projects::list_projects},
    {"create_project", "projects", projects::create_project},
    {"rename_project", "projects", projects::rename_project},
    {"pick_and_set_project_image", "projects", projects::pick_and_set_project_image},
    {"clear_project_image", "projects", projects::clear_project_image},
    {"set_project_deadline", "projects", projects::set_project_deadline},
    {"set_project_sections", "projects", projects::set_project_sections},
    {"get_node_tree", "nodes", commands::nodes::get_node_tree},
    {"get_node_definitions", "nodes", commands::nodes::get_node_definitions},
    {"ensure_node_context", "nodes", commands::nodes::ensure_node_context},
    {"create_node", "nodes", commands::nodes::create_node},
    {"create_node_after", "nodes", commands::nodes::create_node_after},
    {"update_node_content", "nodes", commands::nodes::update_node_content},
    {"move_node", "nodes", commands::nodes::move_node},
    {"delete_node", "nodes", commands::nodes::delete_node},
    {"list_wiki_pages", "wiki", commands::wiki::list_wiki_pages},
    {"list_wiki_pages_with_nodes", "wiki", commands::wiki::list_wiki_pages_with_nodes},
    {"get_wiki_page", "wiki", commands::wiki::get_wiki_page},
    {"find_wiki_backlinks", "wiki", commands::wiki::find_wiki_backlinks},
    {"create_wiki_page", "wiki", commands::wiki::create_wiki_page},
    {"rename_wiki_page", "wiki", commands::wiki::rename_wiki_page},
    {"delete_wiki_page", "wiki", commands::wiki::delete_wiki_page},
    {"list_meetings", "meetings", commands::meetings::list_meetings},
    {"get_meeting", "meetings", commands::meetings::get_meeting},
    {"create_meeting", "meetings", commands::meetings::create_meeting},
    {"update_meeting", "meetings", commands::meetings::update_meeting},
    {"delete_meeting", "meetings", commands::meetings::delete_meeting},
    {"list_actors", "actors", commands::actors::list_actors},
    {"get_actor", "actors", commands::actors::get_actor},
    {"create_actor", "actors", commands::actors::create_actor},
    {"update_actor", "actors", commands::actors::update_actor},
    {"delete_actor", "actors", commands::actors::delete_actor},
    {"delete_project", "projects", projects::delete_project},
    {"list_tasks", "tasks", tasks::list_tasks},
    {"create_task", "tasks", tasks::create_task},
    {"update_task_title", "tasks", tasks::update_task_title},
    {"add_checklist_item", "tasks", tasks::add_checklist_item},
    {"rename_checklist_item", "tasks", tasks::rename_checklist_item},
    {"set_checklist_item_done", "tasks", tasks::set_checklist_item_done},
    {"delete_checklist_item", "tasks", tasks::delete_checklist_item},
    {"move_checklist_item", "tasks", tasks::move_checklist_item},
    {"move_task", "tasks", tasks::move_task},
    {"set_task_started_at", "tasks", tasks::set_task_started_at},
    {"set_task_done_at", "tasks", tasks::set_task_done_at},
    {"set_task_project", "tasks", tasks::set_task_project},
    {"set_task_priority", "tasks", tasks::set_task_priority},
    {"add_task_dependency", "tasks", tasks::add_task_dependency},
    {"remove_task_dependency", "tasks", tasks::remove_task_dependency},
    {"set_task_deadline", "tasks", tasks::set_task_deadline},
    {"set_task_group", "tasks", tasks::set_task_group},
    {"set_task_status", "tasks", tasks::set_task_status},
    {"set_task_builtin_status", "tasks", tasks::set_task_builtin_status},
    {"set_task_attributes", "tasks", tasks::set_task_attributes},
    {"delete_task", "tasks", tasks::delete_task},
    {"list_task_groups", "task_groups", task_groups::list_task_groups},
    {"list_all_task_groups", "task_groups", task_groups::list_all_task_groups},
    {"create_task_group", "task_groups", task_groups::create_task_group},
    {"rename_task_group", "task_groups", task_groups::rename_task_group},
    {"delete_task_group", "task_groups", task_groups::delete_task_group},
    {"list_statuses", "statuses", statuses::list_statuses},
    {"create_status", "statuses", statuses::create_status},
    {"rename_status", "statuses", statuses::rename_status},
    {"delete_status", "statuses", statuses::delete_status},
    {"list_deadlines", "deadlines", deadlines::list_deadlines},
    {"list_all_deadlines", "deadlines", deadlines::list_all_deadlines},
    {"create_deadline", "deadlines", deadlines::create_deadline},
    {"update_deadline", "deadlines", deadlines::update_deadline},
    {"set_deadline_done", "deadlines", deadlines::set_deadline_done},
    {"delete_deadline", "deadlines", deadlines::delete_deadline},
    {"find_deadline_references", "deadlines", deadlines::find_deadline_references},
    {"create_reminder", "reminders", reminders::create_reminder},
    {"update_reminder", "reminders", reminders::update_reminder},
    {"get_reminder", "reminders", reminders::get_reminder},
    {"list_reminders", "reminders", reminders::list_reminders},
    {"dismiss_reminder", "reminders", reminders::dismiss_reminder},
    {"undismiss_reminder", "reminders", reminders::undismiss_reminder},
    {"delete_reminder", "reminders", reminders::delete_reminder},
    {"get_standup_day", "standups", standups::get_standup_day},
    {"create_standup", "standups", standups::create_standup},
    {"delete_standup", "standups", standups::delete_standup},
    {"list_standups", "standups", standups::list_standups},
    {"list_topics", "topics", commands::topics::list_topics},
    {"get_topic", "topics", commands::topics::get_topic},
    {"create_topic", "topics", commands::topics::create_topic},
    {"update_topic", "topics", commands::topics::update_topic},
    {"delete_topic", "topics", commands::topics::delete_topic},
    {"close_topic", "topics", commands::topics::close_topic},
    {"reopen_topic", "topics", commands::topics::reopen_topic},
    {"set_topic_resolution", "topics", commands::topics::set_topic_resolution},
    {"add_topic_link", "topics", commands::topics::add_topic_link},
    {"remove_topic_link", "topics", commands::topics::remove_topic_link},
    {"save_topic_description_nodes", "topics", commands::topics::save_topic_description_nodes},
    {"list_threads", "threads", commands::threads::list_threads},
    {"create_thread", "threads", commands::threads::create_thread},
    {"rename_thread", "threads", commands::threads::rename_thread},
    {"delete_thread", "threads", commands::threads::delete_thread},
    {"list_messages", "threads", commands::threads::list_messages},
    {"add_message", "threads", commands::threads::add_message},
    {"delete_message", "threads", commands::threads::delete_message},
    {"pick_markdown_file", "files", commands::files::pick_markdown_file},
    {"read_markdown_file", "files", commands::files::read_markdown_file},
    {"open_markdown_file", "files", commands::files::open_markdown_file},
    {"open_link", "files", commands::files::open_link},
    {"upload_attachment", "attachments", commands::attachments::upload_attachment},
    {"pick_and_upload_attachment", "attachments",
     commands::attachments::pick_and_upload_attachment},
    {"get_attachment_data_url", "attachments", commands::attachments::get_attachment_data_url},
    {"get_attachment_path", "attachments", commands::attachments::get_attachment_path},
    {"delete_attachment", "attachments", commands::attachments::delete_attachment},
    {"list_attachments", "attachments", commands::attachments::list_attachments},
    {"add_attachment_reference", "attachments", commands::attachments::add_attachment_reference},
    {"remove_attachment_reference", "attachments",
     commands::attachments::remove_attachment_reference},
    {"count_attachment_references", "attachments",
     commands::attachments::count_attachment_references},
    {"list_attachment_references", "attachments",
     commands::attachments::list_attachment_references},
    {"fetch_link_preview", "atlassian", commands::atlassian::fetch_link_preview, Workers::kNetwork},
    {"seed_demo_data", "settings", commands::data::seed_demo_data},
    {"purge_all_data", "settings", commands::data::purge_all_data},
}};

// The table's positions grouped by name length, so that a lookup compares only the names of the
// requested length.
struct LengthIndex {
  // The name length is itself the subscript, hence the extra slot: lengths 0 to 28 need 29
  // vectors. With the present table, slot 8 holds {0, 13} for get_info and open_url, and slot 28
  // holds {114} for save_topic_description_nodes. Slots below kShortestName stay empty. One byte
  // for each position is enough for 256 entries, and the last of the 139 commands is at position
  // 138.
  std::array<std::vector<std::uint8_t>, kLongestName + 1> positions;

  // Walks the table once and files each entry's position under its name's length. Because the walk
  // goes from front to back, the positions within a slot ascend, so names of one length are later
  // compared in registration order, and if a name were registered twice the earlier row would be
  // the one found.
  LengthIndex() {
    // The walk covers kCommandCount elements, not the rows written out. If the count were higher
    // than the rows, the array would end in value-initialised entries with an empty name and a
    // null body; they would land in slot 0, which find_command does not search. A count lower than
    // the rows does not compile.
    for (std::size_t position = 0; position < kTable.size(); ++position) {
      // The subscript is not bounds-checked, so a name longer than kLongestName would write
      // outside the array; raise that constant together with adding such a name. The cast keeps
      // the low eight bits: in a table of 257 entries, position 256 would be stored as 0, and a
      // lookup of that last command would compare the first command's name instead.
      positions[kTable[position].name.size()].push_back(static_cast<std::uint8_t>(position));
    }
  }
};

// Gives find_command its one shared index. The vectors allocate memory, so the index cannot be a
// compile-time constant as the table is; it is built when first asked for, which also means that a
// program that looks up no command does not pay for it.
const LengthIndex& length_index() {
  // The language runs this initialisation once even when several threads arrive together: the
  // others wait until the constructor has finished, so none sees a half-filled index. If an
  // allocation throws, the variable counts as not initialised and the next call tries again.
  static const LengthIndex index;
  return index;
}

}  // namespace

// The span views the static array and owns nothing, so it stays valid for the whole run and
// copying it is cheap. An entry's place in it is the same number that the length index stores.
std::span<const CommandEntry> command_table() { return kTable; }

// Checks the length, then compares the name with the few entries filed under that length. For
// "open_url", of length 8, it compares position 0, get_info, which differs, and then position 13,
// which matches. The result points into the static table, so callers may keep it without owning or
// freeing it; dispatch reads the body through it.
const CommandEntry* find_command(std::string_view name) {
  // This has to come before the index is used, because the slot array has no element for a name of
  // 29 bytes or more and its subscript is not checked. The name comes with the request, so its
  // length can be anything, including zero. Names under 8 bytes would only reach empty slots;
  // refusing them here saves the work.
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  // A length within the bounds that no command has gives an empty vector, so the loop body does
  // not run and the lookup ends in null.
  for (const std::uint8_t position : length_index().positions[name.size()]) {
    // The comparison is on bytes, with no case folding or trimming: "Get_Info" has the right
    // length but matches nothing. The address taken is that of the table's own element, not of a
    // local copy, which is what lets the pointer outlive this call.
    if (kTable[position].name == name) return &kTable[position];
  }
  // Reached when the length fits but the bytes do not: "get_inf0" is compared with both names of
  // length 8 and ends here. Null is an ordinary answer that callers must test before reading the
  // entry; dispatch turns it into false, and handle then rejects the request.
  return nullptr;
}

}  // namespace tessel::command_registry
