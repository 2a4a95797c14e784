/*
 * Turns three small functions into command declarations and checks what a declaration derives from
 * a function's signature: how JSON arguments are read, how the outcome becomes an answer, and how
 * the command is described. The functions count their calls in one shared counter, which has to be
 * reset before each run; it tells a refusal by the function itself from a call rejected while its
 * arguments were read. Bodies are run directly with a responder that fulfils a promise, while
 * descriptions are taken from the declaration without running anything.
 */
#include "command/declaration.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/command_harness.hpp"
#include "tessel/store/error.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::rejected;
using testing::resolved;

int g_calls = 0;

// Repeats `text` `count` times; a negative count is the operation's own refusal, and a text that
// reads "gone" a record store's failure passed on as it is.
std::expected<std::vector<std::string>, CommandError> repeat(std::string text, std::int32_t count,
                                                             bool shout) {
  // Counted before the checks, so a call that ends in a refusal or a store error still counts as
  // one.
  ++g_calls;
  if (count < 0) return std::unexpected(CommandError::refused("count below zero"));
  if (text == "gone")
    return std::unexpected(store::StoreError::io("a/b.json", file::OsError::from_code(EACCES)));
  if (shout) text += "!";
  // The negative counts have already returned, so the cast cannot wrap to a huge size; a count of
  // zero gives an empty list.
  return std::vector<std::string>(static_cast<std::size_t>(count), text);
}

// An empty text gives no value, which the command answers as null; any other text is answered as a
// JSON string.
std::optional<std::string> maybe(std::string text) {
  ++g_calls;
  if (text.empty()) return std::nullopt;
  return text;
}

void forget(state::AppState& /*state*/, std::vector<std::string> /*ids*/) { ++g_calls; }

// The names are matched to the function's parameters by position, so their order must follow the
// signature.
constexpr CommandDeclaration kRepeat =
    command<&repeat>("repeat_text", {"text", "count", "shout"}).documented(" Repeats a text.");
constexpr CommandDeclaration kMaybe = command<&maybe>("maybe_text", {"text"});
// Only "ids" is named: the state parameter gets no key, because the caller does not send it.
constexpr CommandDeclaration kForget =
    command<&forget>("forget_ids", {"ids"}).on(Workers::kNetwork);

Answer run(const CommandDeclaration& declaration, nlohmann::json arguments) {
  std::promise<Answer> promise;
  // The future has to be taken before the promise is moved into the responder.
  std::future<Answer> answer = promise.get_future();
  declaration.body(
      declaration.argument_keys(),
      CommandRequest(std::string(declaration.name), std::move(arguments),
                     std::make_unique<testing::RecordingResponder>(std::move(promise)), {}));
  // Waits until the responder has been given an answer, so the result is complete when this
  // returns.
  return answer.get();
}

TEST(CommandDeclaration, ReadsTheArgumentsInOrderCallsTheOperationOnceAndAnswersItsOutcome) {
  struct Case {
    const CommandDeclaration* declaration;
    const char* arguments;
    Answer expected;
    int calls;
  };
  const Case cases[] = {
      {&kRepeat, R"({"text": "a", "count": 2, "shout": true})", resolved(R"(["a!","a!"])"), 1},
      {&kRepeat, R"({"text": "a", "count": -1, "shout": false})", rejected("count below zero"), 1},
      {&kRepeat, R"({"text": "gone", "count": 1, "shout": false})",
       rejected("a/b.json: Permission denied (os error 13)"), 1},
      // The first argument that does not read rejects the call, and the operation is not called.
      {&kRepeat, R"({"count": "2", "shout": 1})",
       rejected("invalid args `text` for command `repeat_text`: command repeat_text missing "
                "required key text"),
       0},
      {&kRepeat, R"({"text": "a", "count": "2", "shout": 1})",
       rejected("invalid args `count` for command `repeat_text`: invalid type: string \"2\", "
                "expected i32"),
       0},
      {&kMaybe, R"({"text": ""})", resolved("null"), 1},
      {&kMaybe, R"({"text": "b"})", resolved(R"("b")"), 1},
  };
  for (const Case& test : cases) {
    // Reset for each case, since the counter is shared by all the operations and would otherwise
    // add up over the table.
    g_calls = 0;
    EXPECT_EQ(run(*test.declaration, nlohmann::json::parse(test.arguments)), test.expected)
        << test.arguments;
    // The count separates the two kinds of rejection: a count of -1 reaches the operation and
    // gives 1, a count of "2" fails while being read and gives 0.
    EXPECT_EQ(g_calls, test.calls) << test.arguments;
  }
}

TEST(CommandDeclaration, DescribesWhatThePageSuppliesAndTheAnswerFromTheOperation) {
  dto::TypeCollection types;
  const CommandDescription repeat = kRepeat.describe(kRepeat, types);
  EXPECT_EQ(to_text(repeat),
            "repeat_text(text: string, count: i32, shout: bool) -> result<list<string>, string>");
  // The space at the start of the documentation is kept as written.
  EXPECT_EQ(repeat.documentation, " Repeats a text.");
  EXPECT_EQ(to_text(kMaybe.describe(kMaybe, types)),
            "maybe_text(text: string) -> result<option<string>, string>");
  // The state is the program's: it is neither an argument nor a key.
  EXPECT_EQ(to_text(kForget.describe(kForget, types)),
            "forget_ids(ids: list<string>) -> result<null, string>");
  EXPECT_EQ(kForget.argument_keys().size(), 1u);
  EXPECT_EQ(kForget.workers, Workers::kNetwork);
  // A declaration that names no workers gets the shared ones.
  EXPECT_EQ(kRepeat.workers, Workers::kShared);
  // Texts, numbers, flags and lists or options of them are described in place, so none of the
  // three commands registers a named type.
  EXPECT_EQ(types.registration_count(), 0u);
}

}  // namespace
}  // namespace tessel
