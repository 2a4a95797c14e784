// The page's listeners of shell events: each one a channel of the current page registered for one
// event name, with an id the page can stop it by. Ids count up for the life of the process, so a
// page never stops another page's listener; a new page starts with none. Needs no display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {

// One event on its way to a listener: the channel it goes to and the text its callback receives,
// {"event": name, "id": listener id, "payload": payload}.
struct EventDelivery {
  std::uint32_t channel = 0;
  std::string json_text;

  bool operator==(const EventDelivery&) const = default;
};

class EventListeners {
 public:
  // Registers `channel` for `event`; returns the new listener's id (1 for the first).
  std::int32_t add(std::string event, std::uint32_t channel);
  // Removes listener `id` of `event`; one that does not exist is already gone.
  void remove(std::string_view event, std::int32_t id);
  // Forgets every listener (their page is gone).
  void clear() { listeners_.clear(); }

  // Returns one delivery of the JSON value `payload_json` to each listener of `event`, in the
  // order they were added.
  [[nodiscard]] std::vector<EventDelivery> deliveries(std::string_view event,
                                                      std::string_view payload_json) const;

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
