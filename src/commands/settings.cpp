/*
 * Answers the settings commands by reading each argument from the request under its key, calling
 * the matching operation and passing the outcome to `answer`. Handlers with several arguments read
 * and check them one at a time, so the first that fails decides the rejection and the operation is
 * not called. Checks on the values themselves, such as known filter or theme words, are left to
 * settings_api. Picking a folder and revealing one go to the picker and to links_api instead.
 */
#include "commands/settings.hpp"

#include <cstdint>
#include <string>

#include "command/answer.hpp"
#include "commands/pickers.hpp"
#include "links_api.hpp"
#include "settings_api.hpp"
#include "state/app_state.hpp"

namespace tessel::commands::settings {

void get_info(CommandRequest request) { answer(request, settings_api::get_info(request.state())); }

void save_config(CommandRequest request) {
  auto json_data_dir = request.get<std::string>("jsonDataDir");
  // Returning here matters: it keeps a rejected request from also being answered, and the
  // dereference below is valid only for a value that was read.
  if (!json_data_dir) return request.reject(json_data_dir.error());
  answer(request, settings_api::save_config(request.state(), std::move(*json_data_dir)));
}

void save_atlassian_config(CommandRequest request) {
  // Reads e-mail, Jira token and Confluence token in that order; if both tokens are missing, the
  // rejection carries the Jira token's text.
  auto email = request.get<std::string>("email");
  if (!email) return request.reject(email.error());
  auto jira_token = request.get<std::string>("jiraToken");
  if (!jira_token) return request.reject(jira_token.error());
  auto confluence_token = request.get<std::string>("confluenceToken");
  if (!confluence_token) return request.reject(confluence_token.error());
  answer(request,
         settings_api::save_atlassian_config(request.state(), std::move(*email),
                                             std::move(*jira_token), std::move(*confluence_token)));
}

void pick_folder(CommandRequest request) {
  // Needs the app handle rather than the shared state, and stores nothing: the chosen folder is
  // only answered, and save_config is the command that saves one.
  answer(request, pick_folder_titled(request.app(), "Select data directory"));
}

void get_overview_filters(CommandRequest request) {
  answer(request, settings_api::get_overview_filters(request.state()));
}

void save_overview_filters(CommandRequest request) {
  // All three keys must be present, but their texts may be empty: settings_api takes an empty
  // resource type or priority as "all" and stores the project filter as sent.
  auto project_filter = request.get<std::string>("projectFilter");
  if (!project_filter) return request.reject(project_filter.error());
  auto resource_type = request.get<std::string>("resourceType");
  if (!resource_type) return request.reject(resource_type.error());
  auto priority_filter = request.get<std::string>("priorityFilter");
  if (!priority_filter) return request.reject(priority_filter.error());
  answer(request, settings_api::save_overview_filters(request.state(), std::move(*project_filter),
                                                      std::move(*resource_type),
                                                      std::move(*priority_filter)));
}

void get_due_windows(CommandRequest request) {
  answer(request, settings_api::get_due_windows(request.state()));
}

void save_due_windows(CommandRequest request) {
  // Zero and negative numbers are not refused here or in settings_api; they are stored, and
  // get_due_windows later reads them as 7.
  auto reminder_days = request.get<std::int32_t>("reminderDays");
  if (!reminder_days) return request.reject(reminder_days.error());
  auto deadline_days = request.get<std::int32_t>("deadlineDays");
  if (!deadline_days) return request.reject(deadline_days.error());
  answer(request, settings_api::save_due_windows(request.state(), *reminder_days, *deadline_days));
}

void get_reminder_panel_project(CommandRequest request) {
  answer(request, settings_api::get_reminder_panel_project(request.state()));
}

void save_reminder_panel_project(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  answer(request,
         settings_api::save_reminder_panel_project(request.state(), std::move(*project_id)));
}

void get_theme(CommandRequest request) {
  answer(request, settings_api::get_theme(request.state()));
}

void set_theme(CommandRequest request) {
  // This read only makes sure a text was sent; whether it names a theme is decided in
  // settings_api::set_theme.
  auto name = request.get<std::string>("name");
  if (!name) return request.reject(name.error());
  answer(request, settings_api::set_theme(request.state(), std::move(*name)));
}

void reveal_folder(CommandRequest request) {
  auto path = request.get<std::string>("path");
  if (!path) return request.reject(path.error());
  // Passes on only the file system from the state, so links_api gets no access to the settings.
  answer(request, links_api::reveal_folder(request.state().file_system(), std::move(*path)));
}

}  // namespace tessel::commands::settings
