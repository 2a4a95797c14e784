// The topic commands end to end through the dispatcher, against a real data folder: creating and
// changing topics, their state and resolution, their links, their description document, and
// deleting them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;

// Drives topics through creation, editing, closing, linking and deletion, and reads them back to
// see what was stored. The tests rely on a project made by the fixture and on a fixed sequence of
// ids, so the order of calls decides the ids they expect. create_plan() makes a topic at the
// starting time and then moves the clock, which keeps createdAt and updatedAt apart in later
// changes. Where key order or the bytes on disk matter, the raw answer or the file is compared
// rather than parsed JSON.
constexpr std::string_view kLater = "2024-05-02T08:30:00Z";

class TopicCommands : public testing::ContentCommands {
 protected:
  TopicCommands() { make_project("p"); }
  // Creates the topic "Plan" in project "p" (the first id) and moves the clock on.
  std::string create_plan() {
    const std::string id =
        call_value("create_topic", {{"projectId", "p"}, {"name", "Plan"}, {"description", ""}})
            .value("id", "");
    // Changes made after this carry a later time than the topic's createdAt, so a test can tell
    // which of the two a command wrote.
    set_clock(kLater);
    return id;
  }
  std::string topic_file(std::string_view id) const {
    return data("p/topics/" + std::string(id) + ".json");
  }
};

TEST_F(TopicCommands, CreateTrimsAndChecksTheNameFirst) {
  EXPECT_EQ(
      call("create_topic", R"({"projectId": "p", "name": "  Plan  ", "description": " Why "})"),
      resolved(R"({"id":")" + sequential_id(1) +
               R"(","projectId":"p","name":"Plan","description":"Why","state":"open",)"
               R"("resolution":"","createdAt":")" +
               std::string(testing::kFixtureStart) + R"(","updatedAt":")" +
               std::string(testing::kFixtureStart) + R"("})"));
  EXPECT_EQ(call("create_topic", R"({"projectId": "p", "name": " ", "description": ""})"),
            rejected("topic name cannot be empty"));
  // The id does not exist either, yet the answer is about the name: the name is checked before the
  // topic is looked up.
  EXPECT_EQ(call("update_topic", R"({"id": "missing", "name": "", "description": ""})"),
            rejected("topic name cannot be empty"));
  EXPECT_EQ(call("update_topic", R"({"id": "missing", "name": "X", "description": ""})"),
            rejected("not found"));
  EXPECT_EQ(call("get_topic", R"({"id": "missing"})"), rejected("not found"));

  set_clock(kLater);
  const json updated = call_value(
      "update_topic", {{"id", sequential_id(1)}, {"name", " Roadmap "}, {"description", " Next "}});
  EXPECT_EQ(updated.at("name"), "Roadmap");
  EXPECT_EQ(updated.at("description"), "Next");
  EXPECT_EQ(updated.at("updatedAt"), kLater);
  EXPECT_EQ(updated.at("createdAt"), testing::kFixtureStart);

  EXPECT_EQ(call("create_topic", R"({"projectId": "a/b", "name": "X", "description": ""})"),
            rejected(R"(invalid id "a/b")"));
  // A project that does not exist gives an empty list, unlike list_threads for an unknown topic,
  // which is refused.
  EXPECT_EQ(call("list_topics", R"({"projectId": "nothing-here"})"), resolved("[]"));
  call_value("create_topic", {{"projectId", "p"}, {"name", "Later"}, {"description", ""}});
  const json listed = call_value("list_topics", {{"projectId", "p"}});
  ASSERT_EQ(listed.size(), 2u);
  // Roadmap was created earlier and comes first, although both topics have the same updatedAt and
  // "Later" would sort ahead of it by name.
  EXPECT_EQ(listed.at(0).at("name"), "Roadmap");
}

TEST_F(TopicCommands, StateAndResolutionChangeOnlyAsEachCommandSays) {
  const std::string id = create_plan();
  struct Step {
    std::string command;
    json arguments;
    std::string state;
    std::string resolution;
  };
  // The steps run in order on one topic, so a row starts from the result of the row above.
  // Reopening keeps the resolution "Done" and is accepted on an open topic; closing replaces it,
  // even with an empty text; setting it leaves the state alone; update_topic leaves both alone.
  const std::vector<Step> steps = {
      {"close_topic", {{"resolution", "Done"}}, "closed", "Done"},
      {"reopen_topic", json::object(), "open", "Done"},
      {"reopen_topic", json::object(), "open", "Done"},
      {"set_topic_resolution", {{"resolution", "Later"}}, "open", "Later"},
      {"close_topic", {{"resolution", ""}}, "closed", ""},
      {"set_topic_resolution", {{"resolution", " kept as sent "}}, "closed", " kept as sent "},
      {"update_topic", {{"name", "Plan"}, {"description", ""}}, "closed", " kept as sent "},
  };
  int minute = 0;
  for (const Step& step : steps) {
    // Each step gets its own minute, from 00:01 to 00:07, so updatedAt must come from this very
    // step, even for the second reopen, which changes nothing else.
    const std::string now = "2024-05-03T00:" + fmt::format("{:02}", ++minute) + ":00Z";
    set_clock(now);
    json arguments = step.arguments;
    arguments["id"] = id;
    ASSERT_TRUE(call(step.command, arguments.dump()).resolved) << step.command;
    const json topic = call_value("get_topic", {{"id", id}});
    EXPECT_EQ(topic.at("state"), step.state) << step.command;
    EXPECT_EQ(topic.at("resolution"), step.resolution) << step.command;
    EXPECT_EQ(topic.at("updatedAt"), now) << step.command;
    EXPECT_EQ(topic.at("createdAt"), testing::kFixtureStart) << step.command;

    arguments["id"] = "missing";
    EXPECT_EQ(call(step.command, arguments.dump()), rejected("not found")) << step.command;
  }
}

TEST_F(TopicCommands, LinksCheckTheirTypeFirstAndKeepTheirOrder) {
  // The topic is missing too, so these answers show that the type is checked before the topic.
  // "Wiki" is refused for its capital letter, since "wiki" is accepted below.
  for (const char* type : {"Wiki", "project", ""}) {
    EXPECT_EQ(call("add_topic_link", json{{"topicId", "missing"},
                                          {"resourceId", "r"},
                                          {"resourceType", type},
                                          {"resourceTitle", "T"}}
                                         .dump()),
              rejected(std::string("invalid resource type: ") + type));
  }
  EXPECT_EQ(call("add_topic_link", R"({"topicId": "missing", "resourceId": "r",
                 "resourceType": "wiki", "resourceTitle": "T"})"),
            rejected("not found"));

  const std::string id = create_plan();
  const auto add = [&](std::string_view type) {
    return call("add_topic_link", json{{"topicId", id},
                                       {"resourceId", "r"},
                                       {"resourceType", type},
                                       {"resourceTitle", " Title "}}
                                      .dump());
  };
  // The refused link above drew the second id.
  EXPECT_EQ(add("wiki"), resolved(R"({"id":")" + sequential_id(3) + R"(","topicId":")" + id +
                                  R"(","resourceId":"r","resourceType":"wiki",)"
                                  R"("resourceTitle":" Title "})"));
  // The same resource may be linked twice; the second link gets its own id, which the removal
  // below depends on.
  ASSERT_TRUE(add("wiki").resolved);
  ASSERT_TRUE(add("deadline").resolved);
  const testing::Answer topic = call("get_topic", json{{"id", id}}.dump());
  // Searched in the raw text because json sorts its keys when parsed: this pins that links
  // directly follows updatedAt.
  EXPECT_NE(topic.text.find(R"("updatedAt":")" + std::string(kLater) + R"(","links":[{"id":")" +
                            sequential_id(3) + R"(")"),
            std::string::npos)
      << topic.text;
  const json links = testing::answer_json(topic).at("links");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links.at(1).at("id"), sequential_id(4));
  EXPECT_EQ(links.at(2).at("resourceType"), "deadline");

  set_clock("2024-05-04T00:00:00Z");
  // Removing an unknown link succeeds and leaves the three links, yet still moves updatedAt.
  EXPECT_EQ(call("remove_topic_link", json{{"topicId", id}, {"linkId", "missing"}}.dump()),
            resolved("null"));
  json stored = call_value("get_topic", {{"id", id}});
  EXPECT_EQ(stored.at("links").size(), 3u);
  EXPECT_EQ(stored.at("updatedAt"), "2024-05-04T00:00:00Z");
  // Id 4 is the duplicate wiki link, so the removal must go by link id and not by resource, or
  // three links would drop to one.
  EXPECT_EQ(call("remove_topic_link", json{{"topicId", id}, {"linkId", sequential_id(4)}}.dump()),
            resolved("null"));
  stored = call_value("get_topic", {{"id", id}});
  EXPECT_EQ(stored.at("links").size(), 2u);
  EXPECT_EQ(call("remove_topic_link", R"({"topicId": "missing", "linkId": "x"})"),
            rejected("not found"));
}

TEST_F(TopicCommands, DescriptionDocumentIsJsonOrRefusedWithTheFileUnchanged) {
  const std::string id = create_plan();
  // An empty text is taken as an empty document and reads back as [], not as a missing key.
  EXPECT_EQ(call("save_topic_description_nodes", json{{"topicId", id}, {"nodesJson", ""}}.dump()),
            resolved("null"));
  const testing::Answer empty = call("get_topic", json{{"id", id}}.dump());
  EXPECT_NE(empty.text.find(R"("descriptionNodes":[],)"), std::string::npos) << empty.text;

  ASSERT_EQ(call("save_topic_description_nodes",
                 json{{"topicId", id}, {"nodesJson", R"([ {"type": "x", "n": 1} ])"}}.dump()),
            resolved("null"));
  EXPECT_EQ(call_value("get_topic", {{"id", id}}).at("descriptionNodes"),
            json::parse(R"([{"type": "x", "n": 1}])"));

  const std::string before = read_file(topic_file(id));
  const testing::Answer refused =
      call("save_topic_description_nodes", json{{"topicId", id}, {"nodesJson", "[1,"}}.dump());
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.text.rfind(topic_file(id) + ": unsupported value: RawMessage is not JSON (", 0),
            0u)
      << refused.text;
  // Byte for byte the same: the refused text replaced nothing, and the document saved before it
  // survives.
  EXPECT_EQ(read_file(topic_file(id)), before);
  // The nodes are broken here as well, but the missing topic is reported first.
  EXPECT_EQ(call("save_topic_description_nodes", R"({"topicId": "missing", "nodesJson": "[1,"})"),
            rejected("not found"));
}

TEST_F(TopicCommands, DeleteReportsAFileThatCannotBeRemoved) {
  const std::string id = create_plan();
  // Takes id 2, after the topic; the check on the thread file below counts on that.
  ASSERT_TRUE(call_value("create_thread", {{"topicId", id}, {"name", "Chat"}}).is_object());
  EXPECT_EQ(call("delete_topic", json{{"id", id}}.dump()), resolved("null"));
  EXPECT_EQ(call("get_topic", json{{"id", id}}.dump()), rejected("not found"));
  EXPECT_EQ(call("delete_topic", json{{"id", id}}.dump()), rejected("not found"));
  EXPECT_EQ(call("list_threads", json{{"topicId", id}}.dump()),
            rejected("topic \"" + id + "\" not found in any project"));
  EXPECT_EQ(call("create_thread", json{{"topicId", id}, {"name", "x"}}.dump()),
            rejected("topic \"" + id + "\" not found in any project"));
  // The topic's thread went with it.
  EXPECT_FALSE(std::filesystem::exists(data("p/threads/" + sequential_id(2) + ".json")));

  // A topic file that the system refuses to remove (here a folder that is not empty).
  const std::string stuck = create_plan();
  // The file makes way for a folder of the same name. Deleting the topic must then answer with the
  // path and a reason, not with "not found" or success.
  std::filesystem::remove(topic_file(stuck));
  testing::write_file(topic_file(stuck) + "/inside", "x");
  const testing::Answer refused = call("delete_topic", json{{"id", stuck}}.dump());
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.text.rfind(topic_file(stuck) + ": ", 0), 0u) << refused.text;
}

}  // namespace
}  // namespace tessel
