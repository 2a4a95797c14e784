#include "command/table.hpp"

#include <array>
#include <vector>

#include "commands/atlassian.hpp"
#include "commands/not_built.hpp"
#include "commands/projects.hpp"

namespace tessel::command_registry {
namespace {

using commands::not_built_yet;
namespace projects = commands::projects;

// Registration order; the command descriptions follow it too.
constexpr std::array<CommandEntry, kCommandCount> kTable = {{
    {"get_info", "settings", not_built_yet},
    {"save_config", "settings", not_built_yet},
    {"save_atlassian_config", "settings", not_built_yet},
    {"pick_folder", "settings", not_built_yet},
    {"get_overview_filters", "settings", not_built_yet},
    {"save_overview_filters", "settings", not_built_yet},
    {"get_due_windows", "settings", not_built_yet},
    {"save_due_windows", "settings", not_built_yet},
    {"get_reminder_panel_project", "settings", not_built_yet},
    {"save_reminder_panel_project", "settings", not_built_yet},
    {"get_theme", "settings", not_built_yet},
    {"set_theme", "settings", not_built_yet},
    {"reveal_folder", "settings", not_built_yet},
    {"open_url", "shell", not_built_yet},
    {"needs_migration", "migration", not_built_yet},
    {"run_migration", "migration", not_built_yet},
    {"create_backup", "backups", not_built_yet},
    {"list_backups", "backups", not_built_yet},
    {"delete_backup", "backups", not_built_yet},
    {"rename_backup", "backups", not_built_yet},
    {"restore_backup", "backups", not_built_yet},
    {"pick_backups_folder", "backups", not_built_yet},
    {"save_backups_dir", "backups", not_built_yet},
    {"list_projects", "projects", projects::list_projects},
    {"create_project", "projects", projects::create_project},
    {"rename_project", "projects", projects::rename_project},
    {"pick_and_set_project_image", "projects", projects::pick_and_set_project_image},
    {"clear_project_image", "projects", projects::clear_project_image},
    {"set_project_deadline", "projects", projects::set_project_deadline},
    {"set_project_sections", "projects", projects::set_project_sections},
    {"get_node_tree", "nodes", not_built_yet},
    {"get_node_definitions", "nodes", not_built_yet},
    {"ensure_node_context", "nodes", not_built_yet},
    {"create_node", "nodes", not_built_yet},
    {"create_node_after", "nodes", not_built_yet},
    {"update_node_content", "nodes", not_built_yet},
    {"move_node", "nodes", not_built_yet},
    {"delete_node", "nodes", not_built_yet},
    {"list_wiki_pages", "wiki", not_built_yet},
    {"list_wiki_pages_with_nodes", "wiki", not_built_yet},
    {"get_wiki_page", "wiki", not_built_yet},
    {"find_wiki_backlinks", "wiki", not_built_yet},
    {"create_wiki_page", "wiki", not_built_yet},
    {"rename_wiki_page", "wiki", not_built_yet},
    {"delete_wiki_page", "wiki", not_built_yet},
    {"list_meetings", "meetings", not_built_yet},
    {"get_meeting", "meetings", not_built_yet},
    {"create_meeting", "meetings", not_built_yet},
    {"update_meeting", "meetings", not_built_yet},
    {"delete_meeting", "meetings", not_built_yet},
    {"list_actors", "actors", not_built_yet},
    {"get_actor", "actors", not_built_yet},
    {"create_actor", "actors", not_built_yet},
    {"update_actor", "actors", not_built_yet},
    {"delete_actor", "actors", not_built_yet},
    {"delete_project", "projects", projects::delete_project},
    {"list_tasks", "tasks", not_built_yet},
    {"create_task", "tasks", not_built_yet},
    {"update_task_title", "tasks", not_built_yet},
    {"add_checklist_item", "tasks", not_built_yet},
    {"rename_checklist_item", "tasks", not_built_yet},
    {"set_checklist_item_done", "tasks", not_built_yet},
    {"delete_checklist_item", "tasks", not_built_yet},
    {"move_checklist_item", "tasks", not_built_yet},
    {"move_task", "tasks", not_built_yet},
    {"set_task_started_at", "tasks", not_built_yet},
    {"set_task_done_at", "tasks", not_built_yet},
    {"set_task_project", "tasks", not_built_yet},
    {"set_task_priority", "tasks", not_built_yet},
    {"add_task_dependency", "tasks", not_built_yet},
    {"remove_task_dependency", "tasks", not_built_yet},
    {"set_task_deadline", "tasks", not_built_yet},
    {"set_task_group", "tasks", not_built_yet},
    {"set_task_status", "tasks", not_built_yet},
    {"set_task_builtin_status", "tasks", not_built_yet},
    {"set_task_attributes", "tasks", not_built_yet},
    {"delete_task", "tasks", not_built_yet},
    {"list_task_groups", "task_groups", not_built_yet},
    {"list_all_task_groups", "task_groups", not_built_yet},
    {"create_task_group", "task_groups", not_built_yet},
    {"rename_task_group", "task_groups", not_built_yet},
    {"delete_task_group", "task_groups", not_built_yet},
    {"list_statuses", "statuses", not_built_yet},
    {"create_status", "statuses", not_built_yet},
    {"rename_status", "statuses", not_built_yet},
    {"delete_status", "statuses", not_built_yet},
    {"list_deadlines", "deadlines", not_built_yet},
    {"list_all_deadlines", "deadlines", not_built_yet},
    {"create_deadline", "deadlines", not_built_yet},
    {"update_deadline", "deadlines", not_built_yet},
    {"set_deadline_done", "deadlines", not_built_yet},
    {"delete_deadline", "deadlines", not_built_yet},
    {"find_deadline_references", "deadlines", not_built_yet},
    {"create_reminder", "reminders", not_built_yet},
    {"update_reminder", "reminders", not_built_yet},
    {"get_reminder", "reminders", not_built_yet},
    {"list_reminders", "reminders", not_built_yet},
    {"dismiss_reminder", "reminders", not_built_yet},
    {"undismiss_reminder", "reminders", not_built_yet},
    {"delete_reminder", "reminders", not_built_yet},
    {"get_standup_day", "standups", not_built_yet},
    {"create_standup", "standups", not_built_yet},
    {"delete_standup", "standups", not_built_yet},
    {"list_standups", "standups", not_built_yet},
    {"list_topics", "topics", not_built_yet},
    {"get_topic", "topics", not_built_yet},
    {"create_topic", "topics", not_built_yet},
    {"update_topic", "topics", not_built_yet},
    {"delete_topic", "topics", not_built_yet},
    {"close_topic", "topics", not_built_yet},
    {"reopen_topic", "topics", not_built_yet},
    {"set_topic_resolution", "topics", not_built_yet},
    {"add_topic_link", "topics", not_built_yet},
    {"remove_topic_link", "topics", not_built_yet},
    {"save_topic_description_nodes", "topics", not_built_yet},
    {"list_threads", "threads", not_built_yet},
    {"create_thread", "threads", not_built_yet},
    {"rename_thread", "threads", not_built_yet},
    {"delete_thread", "threads", not_built_yet},
    {"list_messages", "threads", not_built_yet},
    {"add_message", "threads", not_built_yet},
    {"delete_message", "threads", not_built_yet},
    {"pick_markdown_file", "files", not_built_yet},
    {"read_markdown_file", "files", not_built_yet},
    {"open_markdown_file", "files", not_built_yet},
    {"open_link", "files", not_built_yet},
    {"upload_attachment", "attachments", not_built_yet},
    {"pick_and_upload_attachment", "attachments", not_built_yet},
    {"get_attachment_data_url", "attachments", not_built_yet},
    {"get_attachment_path", "attachments", not_built_yet},
    {"delete_attachment", "attachments", not_built_yet},
    {"list_attachments", "attachments", not_built_yet},
    {"add_attachment_reference", "attachments", not_built_yet},
    {"remove_attachment_reference", "attachments", not_built_yet},
    {"count_attachment_references", "attachments", not_built_yet},
    {"list_attachment_references", "attachments", not_built_yet},
    {"fetch_link_preview", "atlassian", commands::atlassian::fetch_link_preview},
    {"seed_demo_data", "settings", not_built_yet},
    {"purge_all_data", "settings", not_built_yet},
}};

// The table's positions grouped by name length, so that a lookup compares only the names of the
// requested length.
struct LengthIndex {
  std::array<std::vector<std::uint8_t>, kLongestName + 1> positions;

  LengthIndex() {
    for (std::size_t position = 0; position < kTable.size(); ++position) {
      positions[kTable[position].name.size()].push_back(static_cast<std::uint8_t>(position));
    }
  }
};

const LengthIndex& length_index() {
  static const LengthIndex index;
  return index;
}

}  // namespace

std::span<const CommandEntry> command_table() { return kTable; }

const CommandEntry* find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const std::uint8_t position : length_index().positions[name.size()]) {
    if (kTable[position].name == name) return &kTable[position];
  }
  return nullptr;
}

}  // namespace tessel::command_registry
