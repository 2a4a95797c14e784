// The command registry: the application's account of its command surface. It pairs the handle on
// the dispatcher, through which every command request reaches the command table, with one
// description per command and the transfer records those descriptions reach. Start-up builds it
// once, after the state is open, and takes the command handler from it; the window set-up step
// registers its typed events (the program declares none) and then lets it go. The handler outlives
// it: every handler taken holds its own reference on the same handle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/request.hpp"
#include "command_registry/descriptions.hpp"
#include "command_registry/dispatcher.hpp"
#include "tessel/dto/descriptions.hpp"

namespace tessel::command_registry {

// A typed event the page may listen for: its name and the description of its payload.
struct EventDeclaration {
  std::string name;
  dto::DescribedType payload;
};

// The events an application declares to its page.
using EventRegistry = std::vector<EventDeclaration>;

class CommandRegistry {
 public:
  // Builds the registry: a new shared handle on the dispatcher, whose commands run on `runners`
  // (which must outlive every handler taken), and the descriptions of every command, in table
  // order.
  explicit CommandRegistry(const CommandRunners& runners);

  // A new reference to the one shared command handler. It hands each request to the dispatcher
  // unchanged; a name outside the table is rejected with "Command {name} not found".
  [[nodiscard]] std::function<void(CommandRequest)> handler() const;

  // Gives `events`, the application's event registry, each declared event; with none declared it
  // adds nothing.
  void register_events(EventRegistry& events) const;

  [[nodiscard]] const std::vector<CommandDescription>& descriptions() const {
    return descriptions_;
  }
  [[nodiscard]] const dto::TypeCollection& named_types() const { return named_types_; }
  [[nodiscard]] const std::vector<EventDeclaration>& events() const { return events_; }

 private:
  // Calls the dispatcher with the runners; holds nothing else, so calling it needs no lock.
  struct DispatchHandle {
    CommandRunners runners;
    void operator()(CommandRequest request) const;
  };

  std::shared_ptr<const DispatchHandle> handle_;
  dto::TypeCollection named_types_;
  std::vector<CommandDescription> descriptions_;
  std::vector<EventDeclaration> events_;
};

}  // namespace tessel::command_registry
