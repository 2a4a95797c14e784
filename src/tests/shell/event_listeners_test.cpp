// The page's listeners of shell events: who receives an event and in what form, and how listeners
// are stopped and forgotten.
#include "shell/event_listeners.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessel::shell {
namespace {

TEST(EventListeners, DeliverToEachListenerOfTheEventInOrder) {
  EventListeners listeners;
  EXPECT_EQ(listeners.add("theme", 4), 1);
  EXPECT_EQ(listeners.add("saved", 5), 2);
  EXPECT_EQ(listeners.add("theme", 6), 3);
  EXPECT_EQ(
      listeners.deliveries("theme", R"({"b":1,"a":"é"})"),
      (std::vector<EventDelivery>{{4, R"({"event":"theme","id":1,"payload":{"b":1,"a":"é"}})"},
                                  {6, R"({"event":"theme","id":3,"payload":{"b":1,"a":"é"}})"}}));
  EXPECT_EQ(listeners.deliveries("say \"hi\"", "null"), std::vector<EventDelivery>{});
  listeners.add("say \"hi\"", 9);
  EXPECT_EQ(listeners.deliveries("say \"hi\"", "null"),
            (std::vector<EventDelivery>{{9, R"({"event":"say \"hi\"","id":4,"payload":null})"}}));
}

TEST(EventListeners, StopOnlyTheNamedListenerAndNeverReuseAnId) {
  EventListeners listeners;
  const auto first = listeners.add("theme", 1);
  const auto second = listeners.add("theme", 2);
  listeners.remove("saved", first);  // another event's listener of that id: none
  listeners.remove("theme", 99);     // already gone
  listeners.remove("theme", first);
  EXPECT_EQ(listeners.deliveries("theme", "1"),
            (std::vector<EventDelivery>{{2, R"({"event":"theme","id":2,"payload":1})"}}));
  // A new page starts with none, and its listeners get new ids, so a stop sent by the old page
  // cannot end one of them.
  listeners.clear();
  EXPECT_EQ(listeners.deliveries("theme", "1"), std::vector<EventDelivery>{});
  const auto third = listeners.add("theme", 1);
  EXPECT_GT(third, second);
  listeners.remove("theme", second);
  EXPECT_EQ(listeners.deliveries("theme", "1").size(), 1u);
}

}  // namespace
}  // namespace tessel::shell
