// Topic answers: the stored rich-text description travels as a compacted JSON value between
// "description" and "state", and a stored description that is not JSON fails the conversion.
#include "tessel/dto/topics.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dto_test_support.hpp"

namespace tessel::dto::topics {
namespace {

using testing::page_json;

// Tells an absent description from an empty one: std::nullopt leaves the member at its default,
// while "" stores a raw value without any text. The text isn't checked here, so broken JSON
// reaches try_from.
domain::Topic topic_with_description(std::optional<std::string> description_nodes) {
  domain::Topic topic;
  topic.id = "t";
  topic.state = domain::Closed<domain::TopicState>("open");
  if (description_nodes) topic.description_nodes = gocompat::json::RawJson(*description_nodes);
  return topic;
}

// Turns a failed conversion into text with an "error: " prefix, so a test compares success and
// failure in the same way, as one string.
std::string answer(std::optional<std::string> description_nodes) {
  auto topic = TopicDto::try_from(topic_with_description(std::move(description_nodes)));
  return topic ? page_json(*topic) : "error: " + topic.error().display();
}

// `description_member` brings its own trailing comma, so passing "" gives the answer without the
// key and without a stray comma.
std::string expected_with(std::string_view description_member) {
  return R"({"id":"t","projectId":"","name":"","description":"",)" +
         std::string(description_member) +
         R"("state":"open","resolution":"","createdAt":"0001-01-01T00:00:00Z",)"
         R"("updatedAt":"0001-01-01T00:00:00Z"})";
}

TEST(TopicAnswer, DescriptionNodesAreSentCompactedAsAJsonValue) {
  // An absent description and an empty one both leave the key out, whereas "[]" is a value and is
  // sent.
  EXPECT_EQ(answer(std::nullopt), expected_with(""));
  EXPECT_EQ(answer(""), expected_with(""));
  EXPECT_EQ(answer("[]"), expected_with(R"("descriptionNodes":[],)"));
  EXPECT_EQ(
      answer("[\n  {\"text\": \"a  < b & c >\\n\",\n   \"n\": 1.50}\n]"),
      expected_with(R"("descriptionNodes":[{"text":"a  \u003c b \u0026 c \u003e\n","n":1.50}],)"));
  // The input holds the character U+2028 itself, while the raw literal on the right holds the six
  // characters of its escape.
  EXPECT_EQ(answer("[\"\u2028\"]"), expected_with(R"("descriptionNodes":["\u2028"],)"));
}

TEST(TopicAnswer, DescriptionNodesKeepWhatTheStoredFormAccepts) {
  // An unpaired surrogate escape is stored JSON the earlier generation read; it travels as is.
  EXPECT_EQ(answer(R"(["\ud800"])"), expected_with(R"("descriptionNodes":["\ud800"],)"));
  // Bytes that are not UTF-8 arrive as U+FFFD.
  EXPECT_EQ(answer("[\"a\xff\"]"), expected_with("\"descriptionNodes\":[\"a\uFFFD\"],"));
}

TEST(TopicAnswer, ADescriptionThatIsNotJsonFailsTheConversion) {
  // Offsets count from 0, and the input is three bytes long, so byte 3 is its end, where a value
  // should follow the comma.
  EXPECT_EQ(answer("[1,"),
            "error: unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected "
            "a value)");
  // Byte 3 is the second opening brace, after the first object and the space.
  EXPECT_EQ(answer("{} {}"),
            "error: unsupported value: RawMessage is not JSON (invalid JSON at byte 3: text after "
            "the top-level value)");
}

TEST(TopicAnswer, ListConversionStopsAtTheFirstFailure) {
  std::vector<domain::Topic> topics;
  // The first topic converts and the second doesn't; the result is then the error alone, without
  // the topic already converted.
  topics.push_back(topic_with_description("[]"));
  topics.push_back(topic_with_description("nope"));
  auto converted = try_from_each(std::move(topics));
  ASSERT_FALSE(converted);
  // Looks for part of the message only, so the test doesn't depend on the reported position.
  EXPECT_NE(converted.error().display().find("RawMessage is not JSON"), std::string::npos);
}

TEST(TopicAnswer, LinksComeLastAndNodesKeepTheirNulls) {
  domain::Topic topic = topic_with_description(std::nullopt);
  // A present but empty node followed by an absent one: the first is sent as an object, the second
  // as null.
  topic.nodes.emplace_back(domain::Node{});
  topic.nodes.emplace_back();
  domain::TopicLink link;
  link.id = "l";
  link.resource_type = domain::Closed<domain::TopicLinkType>("deadline");
  topic.links.push_back(link);
  auto converted = TopicDto::try_from(std::move(topic));
  ASSERT_TRUE(converted);
  const std::string text = page_json(*converted);
  EXPECT_NE(text.find(R"("nodes":[{"id":"",)"), std::string::npos) << text;
  // Pins two things at once: the null stays last in the node list, and "createdAt" follows that
  // list directly.
  EXPECT_NE(text.find(R"(},null],"createdAt")"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(
      R"("updatedAt":"0001-01-01T00:00:00Z","links":[{"id":"l","topicId":"","resourceId":"",)"
      R"("resourceType":"deadline","resourceTitle":""}]})"))
      << text;
}

TEST(MessageAnswer, AuthorStandsBetweenBodyAndCreationTimeOnlyWhenPresent) {
  domain::Message message;
  message.id = "m";
  // The message is passed without std::move because it is converted again below, once it has an
  // author.
  EXPECT_EQ(page_json(MessageDto::from(message)),
            R"({"id":"m","threadId":"","body":"","createdAt":"0001-01-01T00:00:00Z"})");
  message.author = "Ada";
  EXPECT_EQ(
      page_json(MessageDto::from(message)),
      R"({"id":"m","threadId":"","body":"","author":"Ada","createdAt":"0001-01-01T00:00:00Z"})");
}

}  // namespace
}  // namespace tessel::dto::topics
