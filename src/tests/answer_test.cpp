#include "command/answer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/command_harness.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/gocompat/json/any.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::rejected;
using testing::resolved;

// Answers a request with `answer_with` and returns how the call settled.
template <typename Answering>
Answer settle(Answering answer_with) {
  std::promise<Answer> promise;
  std::future<Answer> answer = promise.get_future();
  CommandRequest request("c", nlohmann::json::object(),
                         std::make_unique<testing::RecordingResponder>(std::move(promise)), {});
  answer_with(request);
  return answer.get();
}

TEST(Answers, NoValueIsNullAFailureIsItsTextUnchanged) {
  EXPECT_EQ(settle([](CommandRequest& r) { answer(r, std::expected<void, CommandError>()); }),
            resolved("null"));
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer(r, std::expected<void, CommandError>(
                            std::unexpected(CommandError::refused("unknown task status \"x\""))));
            }),
            rejected("unknown task status \"x\""));
  // A refusal's cause is kept typed and joins the text only here.
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer(r, std::expected<void, CommandError>(std::unexpected(
                            CommandError::refused("open /a", file::OsError::from_code(EACCES)))));
            }),
            rejected("open /a: Permission denied (os error 13)"));
  // A component's error travels typed up to here and becomes its own display text.
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer(r, std::expected<int, CommandError>(std::unexpected(
                            service::ServiceError(store::StoreError::not_found()))));
            }),
            rejected("not found"));
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer(r, std::expected<std::string, CommandError>("a \"quoted\" text"));
            }),
            resolved(R"("a \"quoted\" text")"));
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer_value(r, std::vector<bool>{true, false});
            }),
            resolved("[true,false]"));
}

// Answers are written as an ordinary JSON writer writes them: a text keeps & < > and the line
// separators as they are (the page parses every answer), and only the quotation mark, the
// backslash and the controls are escaped; a record's texts and a map's keys alike.
TEST(Answers, TextsAreWrittenRawNotEscapedForHtml) {
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer(r, std::expected<std::string, CommandError>(
                            "<a&b>\u2028\u2029\"\\\n\x01\x7f caf\xc3\xa9 \xff"));
            }),
            resolved("\"<a&b>\u2028\u2029\\\"\\\\\\n\\u0001\x7f caf\xc3\xa9 \xef\xbf\xbd\""));
  EXPECT_EQ(settle([](CommandRequest& r) {
              answer_value(r, std::vector<std::string>{"a<b", "x>y&z"});
            }),
            resolved(R"(["a<b","x>y&z"])"));
  domain::Project project;
  project.id = "p";
  project.name = "Tom & Jerry <draft>";
  const Answer written = settle([&](CommandRequest& r) { answer_value(r, project); });
  EXPECT_NE(written.text.find(R"("name":"Tom & Jerry <draft>")"), std::string::npos)
      << written.text;
  std::map<std::string, gocompat::json::GoAny> attributes;
  attributes.emplace("<k>", gocompat::json::GoAny::string("&v"));
  EXPECT_EQ(settle([&](CommandRequest& r) { answer_value(r, attributes); }),
            resolved(R"({"<k>":"&v"})"));
}

TEST(Answers, AValueThatCannotBeWrittenRejectsWithTheWritersReason) {
  domain::Project project;
  project.id = "p";
  project.created_at = time::GoTime{253'402'300'800, 0, 0};  // the first second of year 10000
  EXPECT_EQ(settle([&](CommandRequest& r) { answer_value(r, project); }),
            rejected("JSON error: time: year outside of range [0,9999]"));
}

// A long list is handed on in runs as it is written; joined, they are the text written whole, and
// a value that cannot be written rejects the call as it would in a short list.
TEST(Answers, ALongListComesInRunsOfTheSameText) {
  std::vector<std::string> titles;
  for (std::size_t index = 0; index < 3 * kValuesPerAnswerPart + 7; ++index) {
    titles.push_back("task <" + std::to_string(index) + "> & caf\xc3\xa9 \"" +
                     std::string(index % 700, 'x'));
  }
  const Answer whole = resolved(gocompat::json::to_vec_plain_compact(titles).value());
  ASSERT_GT(whole.text.size(), 2 * kAnswerRunBytes) << "the list is more than two runs long";
  EXPECT_EQ(settle([&](CommandRequest& r) { answer_value(r, titles); }), whole);

  std::vector<double> positions(2 * kValuesPerAnswerPart, 0.5);
  positions[kValuesPerAnswerPart + 3] = std::nan("");
  positions.back() = std::numeric_limits<double>::infinity();
  EXPECT_EQ(settle([&](CommandRequest& r) { answer_value(r, positions); }),
            rejected("JSON error: unsupported value: NaN"));
}

TEST(Answers, OnlyTheFirstAnswerCounts) {
  EXPECT_EQ(settle([](CommandRequest& r) {
              r.resolve("1");
              r.reject("late");
              r.resolve("2");
            }),
            resolved("1"));
}

}  // namespace
}  // namespace tessel
