// The reminder commands: create, read, list, change, dismiss, undismiss and delete reminders.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::reminders {

void create_reminder(CommandRequest request);
void update_reminder(CommandRequest request);
void get_reminder(CommandRequest request);
void list_reminders(CommandRequest request);
void dismiss_reminder(CommandRequest request);
void undismiss_reminder(CommandRequest request);
void delete_reminder(CommandRequest request);

}  // namespace tessel::commands::reminders
