// The page's listeners of shell events: who receives an event, in one delivery, how listeners are
// stopped and forgotten, and how many one event may have.
#include "shell/event_listeners.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tessel::shell {
namespace {

TEST(EventListeners, DeliverOnceToEveryListenerOfTheEventInOrder) {
  EventListeners listeners;
  EXPECT_EQ(listeners.add("theme", 4), 1);
  EXPECT_EQ(listeners.add("saved", 5), 2);
  EXPECT_EQ(listeners.add("theme", 6), 3);
  EXPECT_EQ(listeners.delivery("theme"), (EventDelivery{"theme", "[[4,1],[6,3]]"}));
  EXPECT_EQ(listeners.delivery("say \"hi\""), std::nullopt);
  ASSERT_TRUE(listeners.add("say \"hi\"", 9));
  EXPECT_EQ(listeners.delivery("say \"hi\""), (EventDelivery{"say \"hi\"", "[[9,4]]"}));
}

TEST(EventListeners, StopOnlyTheNamedListenerAndNeverReuseAnId) {
  EventListeners listeners;
  const std::int32_t first = listeners.add("theme", 1).value();
  const std::int32_t second = listeners.add("theme", 2).value();
  listeners.remove("saved", first);  // another event's listener of that id: none
  listeners.remove("theme", 99);     // already gone
  listeners.remove("theme", first);
  EXPECT_EQ(listeners.delivery("theme"), (EventDelivery{"theme", "[[2,2]]"}));
  // A new page starts with none, and its listeners get new ids, so a stop sent by the old page
  // cannot end one of them.
  listeners.clear();
  EXPECT_EQ(listeners.delivery("theme"), std::nullopt);
  const std::int32_t third = listeners.add("theme", 1).value();
  EXPECT_GT(third, second);
  listeners.remove("theme", second);
  EXPECT_EQ(listeners.delivery("theme"), (EventDelivery{"theme", "[[1,3]]"}));
}

TEST(EventListeners, AnEventHasABoundedNumberOfListeners) {
  EventListeners listeners;
  for (std::size_t count = 0; count < kMostListenersPerEvent; ++count) {
    ASSERT_TRUE(listeners.add("theme", 7)) << count;
  }
  EXPECT_EQ(listeners.add("theme", 7).error(), "the event \"theme\" has 32 listeners already");
  // Other events keep their own count, and a stopped listener makes room.
  EXPECT_TRUE(listeners.add("saved", 7));
  listeners.remove("theme", 1);
  EXPECT_TRUE(listeners.add("theme", 7));
}

}  // namespace
}  // namespace tessel::shell
