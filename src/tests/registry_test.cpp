// The command registry: the dispatcher's handle, the descriptions and the (empty) typed events.
#include "command_registry/registry.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "command_registry/table.hpp"
#include "support/command_harness.hpp"

namespace tessel::command_registry {
namespace {

using testing::Answer;
using testing::InlineRunner;
using testing::RecordingResponder;

// Sends a request for `name` through `handler` and returns how it settled.
Answer send(const std::function<void(CommandRequest)>& handler, std::string name) {
  // The future is taken before the promise moves into the responder. The final get() waits until
  // the handler has settled the request, so a request that is never settled would hang the test.
  std::promise<Answer> promise;
  std::future<Answer> answer = promise.get_future();
  handler(CommandRequest(std::move(name), nlohmann::json::object(),
                         std::make_unique<RecordingResponder>(std::move(promise)), {}));
  return answer.get();
}

TEST(CommandRegistry, DescribesEveryCommandInTableOrderAndDeclaresNoEvent) {
  InlineRunner runner;
  const CommandRegistry registry({runner, runner});
  const auto table = command_table();
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(registry.descriptions().size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(registry.descriptions()[i].name, table[i].name) << i;
  }
  EXPECT_NE(registry.named_types().find("tessel::dto::tasks::TaskDto"), nullptr);
  EXPECT_NE(registry.named_types().find("tessel::dto::settings::OverviewFiltersDto"), nullptr);
  EXPECT_TRUE(registry.events().empty());

  EventRegistry events;
  registry.register_events(events);
  EXPECT_TRUE(events.empty());
}

TEST(CommandRegistry, HandlersReachTheDispatcherAndOutliveTheRegistry) {
  InlineRunner runner;
  // The optional lets the test destroy the registry at a chosen moment while the handlers live on.
  // The runner is declared before it and outlives both handlers.
  std::optional<CommandRegistry> registry(std::in_place, CommandRunners{runner, runner});
  const auto first = registry->handler();
  const auto second = registry->handler();
  registry.reset();
  EXPECT_EQ(send(first, "no_such_command"), testing::rejected("Command no_such_command not found"));
  // Command names are matched with their case, so "GET_INFO" does not reach get_info.
  EXPECT_EQ(send(second, "GET_INFO"), testing::rejected("Command GET_INFO not found"));
}

}  // namespace
}  // namespace tessel::command_registry
