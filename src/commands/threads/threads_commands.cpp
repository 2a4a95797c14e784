/*
 * Holds the table that ties the thread and message command names to the threads_api functions.
 */
#include "commands/threads/threads_commands.hpp"

#include <span>

#include "commands/threads/threads_api.hpp"

namespace tessel::commands::threads {

std::span<const CommandDeclaration> commands() {
  // Argument names follow the function's parameters after the state: add_message takes thread_id,
  // body and author, hence threadId, body, author. The table is static so that the returned span
  // stays valid.
  static constexpr CommandDeclaration kCommands[] = {
      command<&threads_api::list>("list_threads", {"topicId"}),
      command<&threads_api::create>("create_thread", {"topicId", "name"}),
      command<&threads_api::rename>("rename_thread", {"id", "name"}),
      command<&threads_api::delete_>("delete_thread", {"id"}),
      command<&threads_api::list_messages>("list_messages", {"threadId"}),
      command<&threads_api::add_message>("add_message", {"threadId", "body", "author"}),
      command<&threads_api::delete_message>("delete_message", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::threads
