#include "shell/event_listeners.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace tessel::shell {

std::int32_t EventListeners::add(std::string event, std::uint32_t channel) {
  listeners_.push_back(Listener{std::move(event), ++last_id_, channel});
  return last_id_;
}

void EventListeners::remove(std::string_view event, std::int32_t id) {
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.event == event;
  });
}

std::vector<EventDelivery> EventListeners::deliveries(std::string_view event,
                                                      std::string_view payload_json) const {
  std::vector<EventDelivery> sent;
  for (const Listener& listener : listeners_) {
    if (listener.event != event) continue;
    // Built by hand so the keys keep this order.
    std::string text = R"({"event":)";
    text += nlohmann::json(listener.event)
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += R"(,"id":)";
    text += std::to_string(listener.id);
    text += R"(,"payload":)";
    text += payload_json;
    text += '}';
    sent.push_back(EventDelivery{listener.channel, std::move(text)});
  }
  return sent;
}

}  // namespace tessel::shell
