/*
 * Ties the dispatcher's handle to the descriptions, both made once in the constructor.
 */
#include "command_registry/registry.hpp"

#include <utility>

namespace tessel::command_registry {

void CommandRegistry::DispatchHandle::operator()(CommandRequest request) const {
  handle(std::move(request), runners);
}

// describe_commands fills named_types_ while descriptions_ is being initialised, so named_types_
// must stay declared before descriptions_ in the class.
CommandRegistry::CommandRegistry(const CommandRunners& runners)
    : handle_(std::make_shared<const DispatchHandle>(DispatchHandle{runners})),
      descriptions_(describe_commands(named_types_)) {}

std::function<void(CommandRequest)> CommandRegistry::handler() const {
  // The lambda captures the shared pointer and not this, so it still works after the registry is
  // destroyed.
  return [handle = handle_](CommandRequest request) { (*handle)(std::move(request)); };
}

void CommandRegistry::register_events(EventRegistry& events) const {
  events.insert(events.end(), events_.begin(), events_.end());
}

}  // namespace tessel::command_registry
