// The page's listeners of shell events: each one a channel of the current page registered for one
// event name, with an id the page can stop it by. Ids count up for the life of the process, so a
// page never stops another page's listener; a new page starts with none. An event has at most
// kMostListenersPerEvent listeners, and reaches them all in one delivery that carries its payload
// once. Needs no display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {

// The most listeners one event may have: the page listens to each event once.
inline constexpr std::size_t kMostListenersPerEvent = 32;

// One event on its way to its listeners: its name and the listeners, [[channel, listener id],
// ...] as JSON text in the order they were added. The payload travels beside it, once.
struct EventDelivery {
  std::string event;
  std::string listeners_json;

  bool operator==(const EventDelivery&) const = default;
};

class EventListeners {
 public:
  // Registers `channel` for `event`; returns the new listener's id (1 for the first), or the
  // refusal "the event {quoted} has {kMostListenersPerEvent} listeners already" when it has as
  // many as it may.
  [[nodiscard]] std::expected<std::int32_t, std::string> add(std::string event,
                                                             std::uint32_t channel);
  // Removes listener `id` of `event`; one that does not exist is already gone.
  void remove(std::string_view event, std::int32_t id);
  // Forgets every listener (their page is gone).
  void clear() { listeners_.clear(); }

  // Returns the delivery of `event` to its listeners, or none when it has none.
  [[nodiscard]] std::optional<EventDelivery> delivery(std::string_view event) const;

 private:
  struct Listener {
    std::string event;
    std::int32_t id;
    std::uint32_t channel;
  };
  std::vector<Listener> listeners_;
  std::int32_t last_id_ = 0;
};

}  // namespace tessel::shell
