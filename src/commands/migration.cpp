/*
 * Answers the migration calls from a CommandRequest, feeding the run's events to the page's
 * channel.
 */
#include "commands/migration.hpp"

#include "command/answer.hpp"

namespace tessel::commands::migration {

void needs_migration(CommandRequest request) {
  answer_value(request, migration_api::needs_migration(request.state()));
}

void run_migration(CommandRequest request) {
  auto channel = request.channel("onEvent");
  if (!channel) return request.reject(std::move(channel).error());
  answer(request, migration_api::run(request.state(), send_event(std::move(*channel))));
}

migration_api::EventSender send_event(Channel channel) {
  // The sender owns the channel, so it stays usable after this function returns. EventSender is a
  // std::function, so the captured channel must be copyable.
  return [channel = std::move(channel)](const dto::data::MigrationEventDto& event) {
    std::string text = event.json();
    if (!text.empty()) (void)channel.send(std::move(text));
  };
}

}  // namespace tessel::commands::migration
