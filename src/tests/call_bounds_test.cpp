// What one call may cost: a one-line text past its generous bound is refused before anything is
// stored, while texts of many lines are held to a larger one; a refusal shows a long word cut;
// content nested deeper, or laid out larger, than stored content may be is refused before anything
// changes, so a small call can no longer make its record cost hundreds of megabytes once indented;
// a task's attributes, a call's JSON text and its number of values, and content sent as a list of
// numbers have bounds of their own.
#include <gtest/gtest.h>

#include <string>

#include "command/arguments.hpp"
#include "command/channel_json.hpp"
#include "support/content_commands.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/service/content_bounds.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::rejected;
using testing::sequential_id;

std::string too_long(std::string_view key, std::string_view command) {
  return fmt::format(
      "invalid args `{}` for command `{}`: invalid length {}, expected a one-line text of at most "
      "{} bytes",
      key, command, kMostOneLineBytes + 1, kMostOneLineBytes);
}

// Returns a content map nested `depth` levels deep, its own braces counted, whose innermost array
// holds `items` zeros.
json nested_content(std::size_t depth, std::size_t items = 0) {
  json inner = json::array();
  for (std::size_t i = 0; i < items; ++i) inner.push_back(0);
  for (std::size_t level = 2; level < depth; ++level) inner = json::array({std::move(inner)});
  return json{{"deep", std::move(inner)}};
}

// Returns a content map as deep as stored content may be whose innermost array holds `items`
// zeros, each laid out on a line of its own, indented 2 x 128 spaces, when written.
json wide_at_the_bound(std::size_t items) {
  return nested_content(service::kMaxContentNesting, items);
}

class CallBounds : public testing::ContentCommands {
 protected:
  CallBounds() { make_project("p1"); }
};

TEST_F(CallBounds, OneLineTextsPastTheirBoundAreRefusedAndNothingIsStored) {
  const std::string longest(kMostOneLineBytes, 'n');
  const std::string longer = longest + "n";
  struct Case {
    std::string_view command;
    json arguments;
    std::string_view key;
  };
  const Case cases[] = {
      {"create_project", {{"name", longer}}, "name"},
      {"create_task", {{"projectId", "p1"}, {"title", longer}, {"startNow", false}}, "title"},
      {"set_theme", {{"name", longer}}, "name"},
      {"set_project_sections", {{"id", "p1"}, {"sections", {"wiki", longer}}}, "sections"},
      {"create_topic", {{"projectId", "p1"}, {"name", longer}, {"description", ""}}, "name"},
  };
  const std::string project_file = read_file(data("p1/project.json"));
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.command, c.arguments.dump()), rejected(too_long(c.key, c.command)))
        << c.command;
  }
  EXPECT_EQ(call_value("list_projects", json::object()).size(), 1u);
  EXPECT_EQ(call_value("list_tasks", json::object()), json::array());
  EXPECT_EQ(call_value("list_topics", {{"projectId", "p1"}}), json::array());
  EXPECT_EQ(read_file(data("p1/project.json")), project_file);
  EXPECT_EQ(read_file(settings_file()), "<missing>");

  // The bound itself is a text like any other.
  EXPECT_EQ(call_value("create_project", {{"name", longest}}).at("name"), longest);
}

TEST_F(CallBounds, TextsOfManyLinesAreNotHeldToTheOneLineBound) {
  const std::string long_text = std::string(kMostOneLineBytes, 'd') + "\nand more";
  const json topic = call_value(
      "create_topic", {{"projectId", "p1"}, {"name", "Scope"}, {"description", long_text}});
  EXPECT_EQ(topic.at("description"), long_text);
  EXPECT_TRUE(
      call("set_topic_resolution", json{{"id", topic.at("id")}, {"resolution", long_text}}.dump())
          .resolved);
}

TEST_F(CallBounds, ARefusalShowsALongWordCut) {
  const std::string word(kMostOneLineBytes, 'x');
  EXPECT_EQ(call("set_theme", json{{"name", word}}.dump()),
            rejected("unknown theme " + gocompat::quote(word)));
  EXPECT_EQ(gocompat::quote(word),
            "\"" + std::string(gocompat::kMostQuotedBytes, 'x') + "\u2026\"");
}

TEST_F(CallBounds, ContentNestedPastTheBoundIsRefusedBeforeAnythingChanges) {
  const auto [task, group] = task_with_group();
  const std::string task_file = data("tasks/" + task + ".json");
  const std::string before = read_file(task_file);
  const std::size_t bound = service::kMaxContentNesting;
  const std::string refusal = service::content_too_deep();

  const auto update = [&](const json& content) {
    return call(
        "update_node_content",
        json{{"contextId", task}, {"contextType", "task"}, {"id", group}, {"content", content}}
            .dump());
  };
  EXPECT_EQ(update(nested_content(bound + 1)),
            rejected("invalid args `content` for command `update_node_content`: " + refusal));
  EXPECT_EQ(call("create_node", json{{"req",
                                      {{"type", "urn:hd:node:task-content-group"},
                                       {"parentId", ""},
                                       {"contextId", task},
                                       {"contextType", "task"},
                                       {"content", nested_content(bound + 1)},
                                       {"position", -1}}}}
                                    .dump()),
            rejected("invalid args `req` for command `create_node`: " + refusal));
  EXPECT_EQ(call("set_task_attributes",
                 json{{"id", task}, {"attributes", nested_content(bound + 1)}}.dump()),
            rejected("invalid args `attributes` for command `set_task_attributes`: " + refusal));
  EXPECT_EQ(read_file(task_file), before);

  const json topic =
      call_value("create_topic", {{"projectId", "p1"}, {"name", "Scope"}, {"description", ""}});
  const std::string nodes_json = nested_content(bound + 1).at("deep").dump();
  EXPECT_EQ(call("save_topic_description_nodes",
                 json{{"topicId", topic.at("id")}, {"nodesJson", "[" + nodes_json + "]"}}.dump()),
            rejected(refusal));
  EXPECT_TRUE(call("save_topic_description_nodes",
                   json{{"topicId", topic.at("id")}, {"nodesJson", nodes_json}}.dump())
                  .resolved);

  // At the bound, the costliest small call: 18 KB of content as deep as it may be lays its record
  // out in a few megabytes, where ten thousand levels made more than a hundred.
  const json deepest = nested_content(bound, 9000);
  ASSERT_LT(deepest.dump().size(), 19'000u);
  EXPECT_TRUE(update(deepest).resolved);
  EXPECT_LT(read_file(task_file).size(), std::size_t{3} << 20);
}

TEST_F(CallBounds, TextsOfManyLinesPastTheirBoundAreRefusedAndNothingIsStored) {
  const json topic =
      call_value("create_topic", {{"projectId", "p1"}, {"name", "Scope"}, {"description", ""}});
  const std::string topic_file =
      read_file(data("p1/topics/" + topic.at("id").get<std::string>() + ".json"));
  const std::string longer(kMostManyLinesBytes + 1, 'm');
  struct Case {
    std::string_view command;
    json arguments;
    std::string_view key;
  };
  const Case cases[] = {
      {"create_deadline",
       {{"projectId", "p1"}, {"name", "Ship"}, {"dateIso", "2026-05-01"}, {"description", longer}},
       "description"},
      {"add_message", {{"threadId", "t1"}, {"body", longer}, {"author", "me"}}, "body"},
      {"create_reminder",
       {{"projectId", "p1"},
        {"nodeId", ""},
        {"contextId", "p1"},
        {"contextType", "project"},
        {"message", longer},
        {"triggerAtIso", "2026-05-01T09:00:00Z"}},
       "message"},
      {"set_topic_resolution", {{"id", topic.at("id")}, {"resolution", longer}}, "resolution"},
      {"update_topic",
       {{"id", topic.at("id")}, {"name", "Scope"}, {"description", longer}},
       "description"},
      {"save_topic_description_nodes",
       {{"topicId", topic.at("id")}, {"nodesJson", longer}},
       "nodesJson"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.command, c.arguments.dump()),
              rejected(invalid_args(c.key, c.command,
                                    fmt::format("invalid length {}, expected a text of at most {} "
                                                "bytes",
                                                kMostManyLinesBytes + 1, kMostManyLinesBytes))))
        << c.command;
  }
  EXPECT_EQ(read_file(data("p1/topics/" + topic.at("id").get<std::string>() + ".json")),
            topic_file);
  EXPECT_EQ(call_value("list_deadlines", {{"projectId", "p1"}}), json::array());
  EXPECT_EQ(call_value("list_reminders", json::object()), json::array());

  // The bound itself is a text like any other.
  const std::string longest(kMostManyLinesBytes, 'm');
  EXPECT_TRUE(
      call("set_topic_resolution", json{{"id", topic.at("id")}, {"resolution", longest}}.dump())
          .resolved);
}

TEST_F(CallBounds, ContentLaidOutPastItsBoundIsRefusedBeforeAnythingChanges) {
  const auto [task, group] = task_with_group();
  const std::string task_file = data("tasks/" + task + ".json");
  const std::string before = read_file(task_file);
  const std::string refusal = service::content_too_large();
  // 140,000 zeros at the deepest level: 280 KB of JSON that would lay out past 32 MB.
  const json wide = wide_at_the_bound(140'000);
  ASSERT_LT(wide.dump().size(), 300'000u);

  EXPECT_EQ(
      call("update_node_content",
           json{{"contextId", task}, {"contextType", "task"}, {"id", group}, {"content", wide}}
               .dump()),
      rejected("invalid args `content` for command `update_node_content`: " + refusal));
  EXPECT_EQ(call("create_node", json{{"req",
                                      {{"type", "urn:hd:node:task-content-group"},
                                       {"parentId", ""},
                                       {"contextId", task},
                                       {"contextType", "task"},
                                       {"content", wide},
                                       {"position", -1}}}}
                                    .dump()),
            rejected("invalid args `req` for command `create_node`: " + refusal));
  EXPECT_EQ(call("set_task_attributes", json{{"id", task}, {"attributes", wide}}.dump()),
            rejected("invalid args `attributes` for command `set_task_attributes`: " + refusal));
  EXPECT_EQ(read_file(task_file), before);

  const json topic =
      call_value("create_topic", {{"projectId", "p1"}, {"name", "Scope"}, {"description", ""}});
  const std::string topic_file =
      read_file(data("p1/topics/" + topic.at("id").get<std::string>() + ".json"));
  EXPECT_EQ(
      call("save_topic_description_nodes",
           json{{"topicId", topic.at("id")}, {"nodesJson", "[" + wide.at("deep").dump() + "]"}}
               .dump()),
      rejected(refusal));
  EXPECT_EQ(read_file(data("p1/topics/" + topic.at("id").get<std::string>() + ".json")),
            topic_file);

  // A long document is far inside the bound: 20,000 paragraphs of a sentence each.
  json paragraphs = json::array();
  for (int i = 0; i < 20'000; ++i) {
    paragraphs.push_back({{"type", "urn:hd:node:rtt:paragraph"},
                          {"children",
                           {{{"type", "urn:hd:node:rtt:text"},
                             {"text", "A sentence a person wrote, of about sixty bytes."}}}}});
  }
  EXPECT_TRUE(call("update_node_content", json{{"contextId", task},
                                               {"contextType", "task"},
                                               {"id", group},
                                               {"content", {{"nodes", paragraphs}}}}
                                              .dump())
                  .resolved);
  EXPECT_TRUE(call("save_topic_description_nodes",
                   json{{"topicId", topic.at("id")}, {"nodesJson", paragraphs.dump()}}.dump())
                  .resolved);
}

TEST_F(CallBounds, ATaskHoldsABoundedNumberOfAttributes) {
  const auto [task, group] = task_with_group();
  const std::string task_file = data("tasks/" + task + ".json");
  const std::string before = read_file(task_file);
  const auto attributes = [](std::size_t keys) {
    json map = json::object();
    for (std::size_t key = 0; key < keys; ++key) map["key " + std::to_string(key)] = "value";
    return map;
  };
  const std::size_t most = service::TaskService::kMostAttributes;
  EXPECT_EQ(
      call("set_task_attributes", json{{"id", task}, {"attributes", attributes(most + 1)}}.dump()),
      rejected(fmt::format("too many attributes: a task holds at most {}", most)));
  EXPECT_EQ(read_file(task_file), before);
  EXPECT_TRUE(
      call("set_task_attributes", json{{"id", task}, {"attributes", attributes(most)}}.dump())
          .resolved);
}

TEST(CallText, ACallsTextAndValuesAreBoundedBeforeTheyAreDecoded) {
  // A title far past every bound is refused for its length before any of it is read.
  const std::string longest = R"({"name": ")" + std::string(kMostCallBytes - 12, 'n') + R"("})";
  ASSERT_EQ(longest.size(), kMostCallBytes);
  EXPECT_TRUE(parse_channel_json(longest).has_value());
  EXPECT_EQ(parse_channel_json(longest + " ").error(), call_too_long());

  // A short text of many values: each costs the decoded form many times its byte of text.
  const auto values = [](std::size_t count) {
    std::string text = "[0";
    for (std::size_t i = 1; i < count; ++i) text += ",0";
    return text + "]";
  };
  EXPECT_TRUE(parse_channel_json(values(kMostCallValues - 1)).has_value());  // the array counts
  EXPECT_EQ(
      parse_channel_json(values(kMostCallValues)).error(),
      fmt::format("invalid command arguments: a call may hold at most {} values", kMostCallValues));
  EXPECT_FALSE(parse_channel_json(R"({"a": )" + values(kMostCallValues) + "}").has_value());
}

TEST_F(CallBounds, ContentAsAListOfNumbersIsBoundedAndNamesTheBytesForm) {
  const auto upload = [](std::size_t size) {
    return json{{"projectId", "p1"},
                {"filename", "a.bin"},
                {"mimeType", "application/octet-stream"},
                {"data", json(std::vector<int>(size, 7))}}
        .dump();
  };
  EXPECT_EQ(call("upload_attachment", upload(kMostListedBytes + 1)),
            rejected(invalid_args("data", "upload_attachment",
                                  fmt::format("invalid length {}, expected at most {} bytes as a "
                                              "list of numbers: send more as bytes",
                                              kMostListedBytes + 1, kMostListedBytes))));
  EXPECT_EQ(call_value("list_attachments", {{"projectId", "p1"}}), json::array());
  EXPECT_TRUE(call("upload_attachment", upload(kMostListedBytes)).resolved);
}

}  // namespace
}  // namespace tessel
