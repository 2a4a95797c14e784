// The settings commands: read and change settings.json, pick a data folder, and show a folder in
// the file browser.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::settings {

void get_info(CommandRequest request);
void save_config(CommandRequest request);
void save_atlassian_config(CommandRequest request);
void pick_folder(CommandRequest request);
void get_overview_filters(CommandRequest request);
void save_overview_filters(CommandRequest request);
void get_due_windows(CommandRequest request);
void save_due_windows(CommandRequest request);
void get_reminder_panel_project(CommandRequest request);
void save_reminder_panel_project(CommandRequest request);
void get_theme(CommandRequest request);
void set_theme(CommandRequest request);
void reveal_folder(CommandRequest request);

}  // namespace tessel::commands::settings
