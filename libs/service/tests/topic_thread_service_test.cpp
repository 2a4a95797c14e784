/*
 * Exercises the topic and thread services on a test workspace, checking both returned values and
 * what is stored. Changes go in through a service, and results are read back through the
 * repository or as raw JSON files, so a service that returned the right object but stored another
 * would be caught. Attachment bookkeeping is watched through a recording reconciler, whose call
 * log is emptied each time a test takes it. Its note callback samples the disk during a call,
 * which lets the tests check the order of storing, deleting and releasing.
 */
#include <gtest/gtest.h>

#include "support/recording_reconciler.hpp"
#include "support/task_fixture.hpp"
#include "support/workspace.hpp"
#include "tessel/service/threads.hpp"
#include "tessel/service/topics.hpp"

namespace tessel::service {
namespace {

using domain::Topic;
using testing::error_text;
using Calls = std::vector<std::string>;

constexpr std::string_view kProject = "p1";

// Fixture giving each test its own project and reconciler, since GoogleTest constructs a new
// object per test.
class TopicThreadTest : public ::testing::Test {
 protected:
  TopicThreadTest() { workspace.add_project(std::string(kProject)); }

  // Builds a service for each call, so whatever one call leaves for the next must pass through the
  // shared repositories, clock and id source.
  TopicService topics() const { return TopicService(services); }
  ThreadService threads() const { return ThreadService(services); }
  Topic stored(const std::string& id) const {
    return workspace.repositories->topics().get_by_id(id).value();
  }
  // Gives the message file's raw text, or "<missing>" when there is no such file, which the tests
  // compare against to detect deletion.
  std::string message_file(const std::string& id) const {
    return workspace.file(std::string(kProject) + "/messages/" + id + ".json");
  }

  // Members are initialized in declaration order: services reads both workspace and reconciler, so
  // it must stay below them.
  testing::Workspace workspace;
  std::shared_ptr<testing::RecordingReconciler> reconciler =
      std::make_shared<testing::RecordingReconciler>();
  // Shares the workspace's repositories, file system, clock and ids, and adds the reconciler, so
  // the direct reads in these tests see what the services write.
  Services services = Services(workspace.repositories, workspace.services.file_system(),
                               workspace.clock, workspace.ids)
                          .with_attachments(reconciler);
};

TEST_F(TopicThreadTest, ANewTopicIsOpenWithTrimmedTexts) {
  const Topic topic = topics().create(kProject, "  Launch \t", "  when?  ").value();
  EXPECT_EQ(topic.name, "Launch");
  EXPECT_EQ(topic.description, "when?");
  EXPECT_EQ(topic.state.text(), "open");
  EXPECT_EQ(topic.resolution, "");
  EXPECT_FALSE(topic.description_nodes.has_value());
  EXPECT_EQ(stored(topic.id), topic);
  // An absent node list leaves its key out of the file altogether instead of being written as null
  // or an empty list.
  EXPECT_EQ(workspace.file(std::string(kProject) + "/topics/" + topic.id + ".json")
                .find("descriptionNodes"),
            std::string::npos);

  EXPECT_EQ(error_text(topics().create(kProject, "   ", "text")), "topic name cannot be empty");
  // The count is still one, so the refused create stored nothing.
  EXPECT_EQ(topics().list_by_project(kProject).value().size(), 1u);
  EXPECT_EQ(error_text(topics().update(topic.id, " ", "x")), "topic name cannot be empty");
  const Topic updated = topics().update(topic.id, " Renamed ", " new ").value();
  EXPECT_EQ(updated.name, "Renamed");
  EXPECT_EQ(updated.description, "new");
}

TEST_F(TopicThreadTest, CloseReopenAndResolutionFollowTheTopicsLife) {
  const Topic topic = topics().create(kProject, "Launch", "").value();
  ASSERT_TRUE(topics().close(topic.id, ""));
  EXPECT_EQ(stored(topic.id).state.text(), "closed");
  EXPECT_EQ(stored(topic.id).resolution, "");

  // Closing an already closed topic succeeds and replaces its resolution. Unlike name and
  // description, the resolution keeps its surrounding spaces.
  ASSERT_TRUE(topics().close(topic.id, "  Shipped  "));
  EXPECT_EQ(stored(topic.id).resolution, "  Shipped  ");
  // Moving the clock first ties the later updated_at to the reopen, as creation and both closes
  // ran at the earlier time.
  workspace.clock->set(testing::at(1'800'000'000));
  ASSERT_TRUE(topics().reopen(topic.id));
  EXPECT_EQ(stored(topic.id).state.text(), "open");
  EXPECT_EQ(stored(topic.id).resolution, "  Shipped  ");
  EXPECT_EQ(stored(topic.id).updated_at, testing::at(1'800'000'000));

  // Setting a resolution leaves the state alone: the topic reopened above stays open.
  ASSERT_TRUE(topics().set_resolution(topic.id, "Moved"));
  EXPECT_EQ(stored(topic.id).state.text(), "open");
  EXPECT_EQ(stored(topic.id).resolution, "Moved");
  EXPECT_EQ(error_text(topics().close("missing", "x")), "not found");
}

TEST_F(TopicThreadTest, LinksTakeOnlyTheKnownResourceTypes) {
  const Topic topic = topics().create(kProject, "Launch", "").value();
  const std::string before =
      workspace.file(std::string(kProject) + "/topics/" + topic.id + ".json");
  // Type words match by exact case, so "Task" is refused while "task" passes below. Comparing the
  // whole file shows the refusal left the topic as it was.
  EXPECT_EQ(error_text(topics().add_link(topic.id, "t9", "Task", "A task")),
            "invalid resource type: Task");
  EXPECT_EQ(workspace.file(std::string(kProject) + "/topics/" + topic.id + ".json"), before);

  const domain::TopicLink link = topics().add_link(topic.id, "t9", "task", "A task").value();
  // The topic took the first id and the link takes the second, so the refused link used up none.
  EXPECT_EQ(link.id, testing::nth_id(2));
  EXPECT_EQ(link.resource_type.text(), "task");
  EXPECT_EQ(stored(topic.id).links, std::vector<domain::TopicLink>{link});
  ASSERT_TRUE(topics().remove_link(topic.id, link.id));
  EXPECT_TRUE(stored(topic.id).links.empty());
}

TEST_F(TopicThreadTest, ThreadNamesAreTakenAsGivenButRenamedTrimmed) {
  const Topic topic = topics().create(kProject, "Launch", "").value();
  // Creation accepts an empty name, whereas rename trims first and then refuses an empty result.
  const domain::Thread thread = threads().create(topic.id, "").value();
  EXPECT_EQ(thread.name, "");
  EXPECT_EQ(error_text(threads().rename(thread.id, "  ")), "name cannot be empty");
  ASSERT_TRUE(threads().rename(thread.id, "  Budget "));
  EXPECT_EQ(threads().list_by_topic(topic.id).value()[0].name, "Budget");
}

TEST_F(TopicThreadTest, MessagesReferenceTheirAttachmentsAfterStoringAndReleaseThemAfterDeleting) {
  const Topic topic = topics().create(kProject, "Launch", "").value();
  const domain::Thread thread = threads().create(topic.id, "Budget").value();
  // The same attachment is embedded twice on purpose: calls are made per embed, not per distinct
  // id, so two are expected on adding and two on deleting.
  const std::string body =
      R"({"type":"doc","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"A"}},)"
      R"({"type":"attachmentEmbed","attrs":{"attachmentId":"A"}}]})";

  std::string message_id;
  // Runs inside each reconciler call, and its result ends up in parentheses in the recorded text.
  // It captures message_id by reference, so the id assigned afterwards is the one it looks up.
  reconciler->note = [&] { return message_file(message_id) == "<missing>" ? "absent" : "stored"; };
  // The id has to be predicted, because the reconciler is called before add_message returns. Topic
  // and thread took ids 1 and 2, so the message gets the third.
  message_id = testing::nth_id(3);
  const domain::Message message = threads().add_message(thread.id, body, "Ada").value();
  ASSERT_EQ(message.id, message_id);
  // The "(stored)" suffix shows that the message file existed before its attachments were
  // referenced. The context word is "topic", although the id given is the message's.
  EXPECT_EQ(reconciler->take_calls(), (Calls{"add A topic " + message_id + " (stored)",
                                             "add A topic " + message_id + " (stored)"}));

  // On deletion the file goes first, so each release sees it as absent.
  ASSERT_TRUE(threads().delete_message(message.id));
  EXPECT_EQ(reconciler->take_calls(), (Calls{"remove A topic " + message_id + " (absent)",
                                             "remove A topic " + message_id + " (absent)"}));

  EXPECT_EQ(error_text(threads().delete_message(message.id)), "not found");
  EXPECT_EQ(error_text(threads().add_message("no-thread", body, std::nullopt)),
            "thread \"no-thread\" not found in any project");
  // Neither the repeated delete nor the add to an unknown thread reached the reconciler.
  EXPECT_EQ(reconciler->take_calls(), Calls{});
}

// Nothing below a deleted parent stays on disk out of reach: messages go first (each releasing
// its attachments), then threads, then the topic; another topic's discussion stays.
TEST_F(TopicThreadTest, DeletingAThreadOrATopicDeletesWhatLiesBelowItFromTheBottomUp) {
  const Topic topic = topics().create(kProject, "Launch", "").value();
  const Topic other = topics().create(kProject, "Other", "").value();
  const domain::Thread first = threads().create(topic.id, "First").value();
  const domain::Thread second = threads().create(topic.id, "Second").value();
  const domain::Thread kept = threads().create(other.id, "Kept").value();
  // Builds a message body with one embed. The first literal ends with the quote that opens the id
  // and the second begins with the one closing it, so "A" gives "attachmentId":"A".
  const auto embedding = [](std::string_view id) {
    return R"({"type":"doc","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":")" +
           std::string(id) + R"("}}]})";
  };
  // Each message embeds a different attachment, so a recorded release identifies the message it
  // came from.
  const std::string in_first = threads().add_message(first.id, embedding("A"), "").value().id;
  const std::string in_second = threads().add_message(second.id, embedding("B"), "").value().id;
  const std::string in_kept = threads().add_message(kept.id, embedding("C"), "").value().id;
  (void)reconciler->take_calls();
  const auto stored_file = [&](std::string_view folder, const std::string& id) {
    return workspace.file(std::string(kProject) + "/" + std::string(folder) + "/" + id + ".json") !=
           "<missing>";
  };
  // Each release notes what is still stored at that moment.
  reconciler->note = [&] {
    // Lists the parents still on disk. The space belongs to the later words, so once the first
    // thread is gone the note starts with a space: " second topic".
    return std::string(stored_file("threads", first.id) ? "first" : "") +
           (stored_file("threads", second.id) ? " second" : "") +
           (stored_file("topics", topic.id) ? " topic" : "");
  };

  ASSERT_TRUE(threads().delete_(first.id));
  // The thread's own file is still present while its message releases A, which proves the
  // bottom-up order.
  EXPECT_EQ(reconciler->take_calls(),
            Calls{"remove A topic " + in_first + " (first second topic)"});
  EXPECT_FALSE(stored_file("messages", in_first));
  EXPECT_FALSE(stored_file("threads", first.id));
  EXPECT_EQ(error_text(threads().list_messages(first.id)),
            "thread \"" + first.id + "\" not found in any project");

  ASSERT_TRUE(topics().delete_(topic.id));
  // Just B is released: A went with the first thread and is not released again. The second thread
  // and the topic are both still stored at that moment.
  EXPECT_EQ(reconciler->take_calls(), Calls{"remove B topic " + in_second + " ( second topic)"});
  EXPECT_FALSE(stored_file("messages", in_second));
  EXPECT_FALSE(stored_file("threads", second.id));
  EXPECT_EQ(error_text(threads().list_by_topic(topic.id)),
            "topic \"" + topic.id + "\" not found in any project");
  EXPECT_EQ(error_text(topics().delete_(topic.id)), "not found");
  EXPECT_EQ(error_text(threads().delete_(first.id)), "not found");

  EXPECT_TRUE(stored_file("messages", in_kept));
  EXPECT_EQ(threads().list_by_topic(other.id).value(), std::vector<domain::Thread>{kept});
  // Failed deletes release nothing, and C stays referenced because its message lies under the
  // other topic.
  EXPECT_EQ(reconciler->take_calls(), Calls{});
}

}  // namespace
}  // namespace tessel::service
