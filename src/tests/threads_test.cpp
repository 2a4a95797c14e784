// The thread and message commands end to end through the dispatcher, against a real data folder:
// threads filed beside their topic, messages beside their thread, listings that skip a damaged
// file, and deletions that take what lies below them along.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;

// Runs thread and message commands as JSON calls and compares the answers, often character for
// character, with the expected text. The fixture first makes a project and a topic, so tests start
// from a parent that exists. Ids come in a fixed sequence, so adding, removing or reordering a
// call that draws one shifts the ids expected after it. The clock stands still until a test sets
// it, and some checks look past the answers to the files on disk.
constexpr std::string_view kTime = testing::kFixtureStart;

class ThreadCommands : public testing::ContentCommands {
 protected:
  // Creates the topic "Plan" in project "p" (the first id).
  ThreadCommands() {
    make_project("p");
    topic_ = call_value("create_topic", {{"projectId", "p"}, {"name", "Plan"}, {"description", ""}})
                 .value("id", "");
  }

  // The thread goes under topic_, and its createdAt comes from the clock as last set, so call
  // set_clock() first when the order matters.
  std::string create_thread(std::string_view name) {
    return call_value("create_thread", {{"topicId", topic_}, {"name", name}}).value("id", "");
  }

  std::string topic_;
};

TEST_F(ThreadCommands, ThreadsAreFiledWithTheirTopicAndListedOldestFirst) {
  // A thread is filed only beside its topic, and a topic that no project holds is not one
  // without threads.
  EXPECT_EQ(call("create_thread", R"({"topicId": "nope", "name": "x"})"),
            rejected(R"(topic "nope" not found in any project)"));
  EXPECT_EQ(call("list_threads", R"({"topicId": "nope"})"),
            rejected(R"(topic "nope" not found in any project)"));
  EXPECT_EQ(call("list_threads", json{{"topicId", topic_}}.dump()), resolved("[]"));

  set_clock("2024-05-02T00:00:00Z");
  // An empty name is accepted on creation, though a rename refuses a blank one below. The id is
  // the third: the topic took the first and the refused create_thread above used up the second.
  EXPECT_EQ(call("create_thread", json{{"topicId", topic_}, {"name", ""}}.dump()),
            resolved(R"({"id":")" + sequential_id(3) + R"(","topicId":")" + topic_ +
                     R"(","name":"","createdAt":"2024-05-02T00:00:00Z"})"));
  EXPECT_TRUE(std::filesystem::exists(data("p/threads/" + sequential_id(3) + ".json")));
  // The clock goes back a day, so the thread made second has the earlier createdAt. It must be
  // listed first, which neither creation order nor id order would give.
  set_clock("2024-05-01T00:00:00Z");
  const std::string older = create_thread("Older");
  const json listed = call_value("list_threads", {{"topicId", topic_}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.at(0).at("id"), older);

  EXPECT_EQ(call("rename_thread", json{{"id", older}, {"name", "   "}}.dump()),
            rejected("name cannot be empty"));
  EXPECT_EQ(call("rename_thread", R"({"id": "nope", "name": "x"})"), rejected("not found"));
  EXPECT_EQ(call("rename_thread", json{{"id", older}, {"name", " Chat "}}.dump()),
            resolved("null"));
  EXPECT_EQ(call_value("list_threads", {{"topicId", topic_}}).at(0).at("name"), "Chat");
}

TEST_F(ThreadCommands, MessagesKeepTheirAuthorOnlyWhenOneIsGiven) {
  const std::string thread = create_thread("Chat");
  // An empty author leaves the key out of the message, while an empty body is kept. The id is the
  // third, after the topic and the thread.
  EXPECT_EQ(call("add_message", json{{"threadId", thread}, {"body", ""}, {"author", ""}}.dump()),
            resolved(R"({"id":")" + sequential_id(3) + R"(","threadId":")" + thread +
                     R"(","body":"","createdAt":")" + std::string(kTime) + R"("})"));
  const json blank =
      call_value("add_message", {{"threadId", thread}, {"body", " Hi "}, {"author", "  "}});
  EXPECT_EQ(blank.at("author"), "  ");
  EXPECT_EQ(blank.at("body"), " Hi ");
  // The author may be empty, but its key must be there: without it the arguments are refused.
  EXPECT_EQ(call("add_message", json{{"threadId", thread}, {"body", "x"}}.dump()),
            rejected("invalid args `author` for command `add_message`: command add_message "
                     "missing required key author"));

  const json listed = call_value("list_messages", {{"threadId", thread}});
  ASSERT_EQ(listed.size(), 2u);
  // Both messages carry the same createdAt, since the clock did not move, and the one made first
  // still comes first.
  EXPECT_FALSE(listed.at(0).contains("author"));
  EXPECT_EQ(listed.at(1).at("author"), "  ");

  EXPECT_EQ(call("add_message", R"({"threadId": "nope", "body": "x", "author": ""})"),
            rejected(R"(thread "nope" not found in any project)"));
  EXPECT_EQ(call("list_messages", R"({"threadId": "nope"})"),
            rejected(R"(thread "nope" not found in any project)"));
  // Two files for two accepted messages: the refused calls left nothing behind in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data("p/messages")),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(ThreadCommands, ADamagedMessageIsLeftOutOfTheListing) {
  const std::string thread = create_thread("Chat");
  const std::string kept =
      call_value("add_message", {{"threadId", thread}, {"body", "kept"}, {"author", "Ann"}})
          .value("id", "");
  // The JSON breaks off after the threadId key and cannot be parsed. The listing must still
  // resolve with the readable message.
  testing::write_file(data("p/messages/damaged.json"), R"({"id": "damaged", "threadId": )");
  const json listed = call_value("list_messages", {{"threadId", thread}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.at(0).at("id"), kept);
}

TEST_F(ThreadCommands, DeletingAThreadTakesItsMessagesAndFailuresAreReported) {
  const std::string thread = create_thread("Chat");
  const std::string first =
      call_value("add_message", {{"threadId", thread}, {"body", "one"}, {"author", ""}})
          .value("id", "");
  const std::string second =
      call_value("add_message", {{"threadId", thread}, {"body", "two"}, {"author", ""}})
          .value("id", "");
  EXPECT_EQ(call("delete_message", json{{"id", first}}.dump()), resolved("null"));
  EXPECT_EQ(call("delete_message", json{{"id", first}}.dump()), rejected("not found"));
  EXPECT_EQ(call_value("list_messages", {{"threadId", thread}}).size(), 1u);

  EXPECT_EQ(call("delete_thread", json{{"id", thread}}.dump()), resolved("null"));
  EXPECT_EQ(call("delete_thread", json{{"id", thread}}.dump()), rejected("not found"));
  const std::string gone = "thread \"" + thread + "\" not found in any project";
  EXPECT_EQ(call("list_messages", json{{"threadId", thread}}.dump()), rejected(gone));
  EXPECT_EQ(call("add_message", json{{"threadId", thread}, {"body", "x"}, {"author", ""}}.dump()),
            rejected(gone));
  // Checked on disk because list_messages refuses once the thread is gone and could not show a
  // leftover file.
  EXPECT_FALSE(std::filesystem::exists(data("p/messages/" + second + ".json")));

  // A message file that the system refuses to remove (here a folder that is not empty).
  const std::string kept =
      call_value("add_message",
                 {{"threadId", create_thread("Other")}, {"body", "three"}, {"author", ""}})
          .value("id", "");
  const std::string stuck = data("p/messages/" + kept + ".json");
  // The file has to go first so that a folder can take its path; with a file inside, that folder
  // cannot be removed by a plain remove.
  std::filesystem::remove(stuck);
  testing::write_file(stuck + "/inside", "x");
  const testing::Answer refused = call("delete_message", json{{"id", kept}}.dump());
  EXPECT_FALSE(refused.resolved);
  // A result of 0 means the text starts with the path; what follows is left open.
  EXPECT_EQ(refused.text.rfind(stuck + ": ", 0), 0u) << refused.text;
}

}  // namespace
}  // namespace tessel
