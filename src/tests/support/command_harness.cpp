/*
 * Turns the asynchronous command handler into a blocking call: the responder fulfils a promise,
 * and the caller waits on its future.
 */
#include "support/command_harness.hpp"

#include <gtest/gtest.h>

#include "command/channel_json.hpp"
#include "command_registry/dispatcher.hpp"

namespace tessel::testing {

Answer call(TaskRunner& runner, const CommandContext& context, std::string_view name,
            CommandArguments arguments) {
  std::promise<Answer> promise;
  // The future is taken first because the promise is then moved into the responder.
  std::future<Answer> answer = promise.get_future();
  command_registry::handle(
      CommandRequest(std::string(name), std::move(arguments),
                     std::make_unique<RecordingResponder>(std::move(promise)), context),
      runner);
  return answer.get();
}

Answer call_json(TaskRunner& runner, const CommandContext& context, std::string_view name,
                 std::string_view arguments_json) {
  auto arguments = parse_channel_json(arguments_json);
  if (!arguments) {
    // The test fails here but goes on, with an Answer that reads as rejected with empty text.
    ADD_FAILURE() << "arguments do not parse: " << arguments.error();
    return {};
  }
  return call(runner, context, name, std::move(*arguments));
}

}  // namespace tessel::testing
