// The migration commands: whether the data folder needs a migration, and the run that streams its
// events to the page over the channel the page passes.
#pragma once

#include "command/channel.hpp"
#include "command/request.hpp"
#include "migration_api.hpp"

namespace tessel::commands::migration {

// none -> boolean.
void needs_migration(CommandRequest request);

// "onEvent" (channel reference) -> null, or the text of the run's error event.
void run_migration(CommandRequest request);

// Returns the sender that writes each event as its JSON text on `channel`; an event that cannot
// be written or delivered (the page is gone) is dropped and the run goes on.
migration_api::EventSender send_event(Channel channel);

}  // namespace tessel::commands::migration
