// The thread and message commands: list, create, rename and delete the threads of a topic, and
// list, add and delete the messages of a thread.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::threads {

void list_threads(CommandRequest request);
void create_thread(CommandRequest request);
void rename_thread(CommandRequest request);
void delete_thread(CommandRequest request);
void list_messages(CommandRequest request);
void add_message(CommandRequest request);
void delete_message(CommandRequest request);

}  // namespace tessel::commands::threads
