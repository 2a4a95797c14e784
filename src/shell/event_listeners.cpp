/*
 * Keeps all registrations in one flat vector, so that the limit check and the delivery are both
 * scans by event name and the order of adding is the order of delivery. Nothing here locks, so
 * calls must not overlap between threads.
 */
#include "shell/event_listeners.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "tessel/gocompat/quote.hpp"

namespace tessel::shell {

std::expected<std::int32_t, std::string> EventListeners::add(std::string event,
                                                             std::uint32_t channel) {
  const auto count = std::ranges::count_if(
      listeners_, [&](const Listener& listener) { return listener.event == event; });
  if (static_cast<std::size_t>(count) >= kMostListenersPerEvent) {
    return std::unexpected(fmt::format("the event {} has {} listeners already",
                                       gocompat::quote(event), kMostListenersPerEvent));
  }
  listeners_.push_back(Listener{std::move(event), ++last_id_, channel});
  return last_id_;
}

void EventListeners::remove(std::string_view event, std::int32_t id) {
  std::erase_if(listeners_, [&](const Listener& listener) {
    // Both must match: an id given with another event's name removes nothing.
    return listener.id == id && listener.event == event;
  });
}

std::optional<EventDelivery> EventListeners::delivery(std::string_view event) const {
  std::string listeners;
  for (const Listener& listener : listeners_) {
    if (listener.event != event) continue;
    // Listeners 1 and 2 on channels 7 and 9 give [[7,1],[9,2]]; text still empty after the loop
    // means that none matched.
    listeners += listeners.empty() ? "[" : ",";
    listeners += fmt::format("[{},{}]", listener.channel, listener.id);
  }
  if (listeners.empty()) return std::nullopt;
  listeners += ']';
  return EventDelivery{std::string(event), std::move(listeners)};
}

}  // namespace tessel::shell
