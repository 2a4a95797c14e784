/*
 * Binds the settings operations to their command names and argument keys in one constant table,
 * handed out as a span. Each reader is listed next to the command that saves the same setting,
 * where there is one.
 */
#include "commands/settings/settings_commands.hpp"

#include <span>

#include "commands/settings/settings_api.hpp"

namespace tessel::commands::settings {

std::span<const CommandDeclaration> commands() {
  // Keys follow the operation's parameters after the state: {"email", "jiraToken",
  // "confluenceToken"} fills three strings in that order, so swapped token keys would compile and
  // store each token in the other's field. An operation that takes only the state or the app
  // handle has no keys. Every entry carries without_records(), unlike those in the project and
  // reminder tables.
  static constexpr CommandDeclaration kCommands[] = {
      command<&settings_api::get_info>("get_info", {}).without_records(),
      command<&settings_api::save_config>("save_config", {"jsonDataDir"}).without_records(),
      command<&settings_api::save_atlassian_config>("save_atlassian_config",
                                                    {"email", "jiraToken", "confluenceToken"})
          .without_records(),
      command<&settings_api::pick_folder>("pick_folder", {})
          .without_records()
          .documented(" A native folder picker; answers the empty text when the user cancels, as "
                      "the earlier\n"
                      " generation did."),
      command<&settings_api::get_overview_filters>("get_overview_filters", {}).without_records(),
      command<&settings_api::save_overview_filters>(
          "save_overview_filters", {"projectFilter", "resourceType", "priorityFilter"})
          .without_records(),
      command<&settings_api::get_due_windows>("get_due_windows", {}).without_records(),
      command<&settings_api::save_due_windows>("save_due_windows", {"reminderDays", "deadlineDays"})
          .without_records(),
      command<&settings_api::get_reminder_panel_project>("get_reminder_panel_project", {})
          .without_records(),
      command<&settings_api::save_reminder_panel_project>("save_reminder_panel_project",
                                                          {"projectId"})
          .without_records(),
      command<&settings_api::get_theme>("get_theme", {}).without_records(),
      command<&settings_api::set_theme>("set_theme", {"name"}).without_records(),
  };
  // The span points into the static table, so it stays valid after the call.
  return kCommands;
}

}  // namespace tessel::commands::settings
