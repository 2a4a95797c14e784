#include "tessel/service/backlinks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/task_fixture.hpp"
#include "support/workspace.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/service/threads.hpp"
#include "tessel/service/topics.hpp"
#include "tessel/service/wiki.hpp"
#include "tessel/store/held_folders.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using gocompat::json::GoAny;
using testing::error_text;
using testing::nth_id;

// The realistic data folder of the store tests: three projects ("Harbour redesign" 01, "Quarterly
// planning" 14, "Garden club" 27, listed in that order), each with pages, notes, a topic with two
// threads, two standups, and two tasks; no record mentions a page by its id.
const std::filesystem::path kFixture = std::filesystem::path(TESSEL_WORKSPACE_FIXTURE_DIR);

// A node-form document mentioning the page `id`, as the editor stores it.
GoAny node_form_mention(const std::string& id) {
  return GoAny::array({GoAny::object(
      {{"type", GoAny::string("urn:hd:node:rtt:paragraph")},
       {"children", GoAny::array({GoAny::object(
                        {{"type", GoAny::string("urn:hd:node:rtt:wiki-mention")},
                         {"attrs", GoAny::object({{"id", GoAny::string(id)},
                                                  {"title", GoAny::string("Home")}})}})})}})});
}

std::string editor_form_mention(const std::string& id) {
  return R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"wikiMention","attrs":{"id":")" +
         id + R"("}}]}]})";
}

class BacklinksTest : public ::testing::Test {
 protected:
  BacklinksTest() {
    std::filesystem::copy(kFixture, workspace.folder.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // The fixture's records hold the first 0x45 ids.
    for (int skipped = 0; skipped < 0x50; ++skipped) (void)workspace.ids->new_id();
  }

  // Adds a content group whose rich text mentions `page` to the context.
  void mention_in(ContextType context, const std::string& context_id, const std::string& page) {
    const auto made =
        NodeService(workspace.services)
            .create({.node_type = "urn:hd:node:wiki-content-group",
                     .parent_id = std::nullopt,
                     .context_id = context_id,
                     .context_type = context,
                     .position = -1,
                     .content = domain::AttributeMap{{"nodes", node_form_mention(page)}}});
    ASSERT_TRUE(made.has_value()) << error_text(made);
  }
  std::string task(std::string project_id) {
    domain::Task made;
    made.project_id = std::move(project_id);
    made.title = "Task of " + made.project_id;
    return workspace.repositories->tasks().create(std::move(made)).value().id;
  }

  testing::Workspace workspace;
};

TEST_F(BacklinksTest, FindEveryKindOfMentionInTheFixedOrder) {
  const std::string page = nth_id(0x02);
  const SourceProject harbour{nth_id(0x01), "Harbour redesign"};
  const SourceProject planning{nth_id(0x14), "Quarterly planning"};
  const SourceProject garden{nth_id(0x27), "Garden club"};

  // Harbour redesign: the page itself (not its own backlink), its child page, a topic through its
  // description and its content, and one of the topic's threads; a node-form mention in a message
  // is not read.
  mention_in(ContextType::kWiki, page, page);
  mention_in(ContextType::kWiki, nth_id(0x03), page);
  ASSERT_TRUE(
      TopicService(workspace.services)
          .save_description_nodes(
              nth_id(0x0c),
              gocompat::json::RawJson(R"([{"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":")" +
                                      page + R"("}}])")));
  mention_in(ContextType::kTopic, nth_id(0x0c), page);
  const ThreadService threads(workspace.services);
  ASSERT_TRUE(threads.add_message(nth_id(0x11), editor_form_mention(page), "Ada"));
  ASSERT_TRUE(threads.add_message(
      nth_id(0x0e),
      R"({"type":"doc","content":[{"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":")" + page +
          R"("}}]})",
      std::nullopt));

  // Quarterly planning: a note mentioning it twice, a thread with two mentioning messages under a
  // topic that does not mention it, and the project's own content.
  mention_in(ContextType::kMeeting, nth_id(0x18), page);
  mention_in(ContextType::kMeeting, nth_id(0x18), page);
  ASSERT_TRUE(threads.add_message(nth_id(0x24), editor_form_mention(page), std::nullopt));
  ASSERT_TRUE(threads.add_message(nth_id(0x24), editor_form_mention(page), std::nullopt));
  mention_in(ContextType::kProject, planning.id, page);

  // Garden club: both standups, newest day first.
  mention_in(ContextType::kStandup, nth_id(0x2e), page);
  mention_in(ContextType::kStandup, nth_id(0x2f), page);

  // Tasks: of a listed project, of a removed one, of none; and one mentioning another page.
  mention_in(ContextType::kTask, nth_id(0x3f), page);
  const std::string orphan = task("removed-project");
  mention_in(ContextType::kTask, orphan, page);
  const std::string loose = task("");
  mention_in(ContextType::kTask, loose, page);
  mention_in(ContextType::kTask, nth_id(0x40), nth_id(0x15));

  const std::vector<Backlink> expected = {
      {Backlink::Page{nth_id(0x03), "Decisions", harbour}},
      {Backlink::Topic{nth_id(0x0c), "Open question: the <quay> & \"pier\" lighting", harbour}},
      {Backlink::Thread{nth_id(0x11), "Costs", nth_id(0x0c),
                        "Open question: the <quay> & \"pier\" lighting", harbour}},
      {Backlink::Meeting{nth_id(0x18), "Review of Quarterly planning", planning}},
      {Backlink::Thread{nth_id(0x24), "Costs", nth_id(0x1f),
                        "Open question: Q2 budget — équipe Nord", planning}},
      {Backlink::Home{planning}},
      {Backlink::Standup{"2024-03-04", garden}},
      {Backlink::Standup{"2024-03-01", garden}},
      {Backlink::Task{
          nth_id(0x3f), "Check the delivery", {TaskProject::Known{harbour.id, harbour.name}}}},
      {Backlink::Task{
          orphan, "Task of removed-project", {TaskProject::Unknown{"removed-project"}}}},
      {Backlink::Task{loose, "Task of ", {TaskProject::None{}}}},
  };
  const auto found = WikiService(workspace.services).backlinks(page);
  ASSERT_TRUE(found.has_value()) << error_text(found);
  ASSERT_EQ(found->size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ((*found)[index], expected[index]) << "backlink " << index;
  }
}

TEST_F(BacklinksTest, AnUnreadableFolderIsPassedOverButAFailedProjectListingFails) {
  const std::string page = nth_id(0x02);
  mention_in(ContextType::kWiki, nth_id(0x03), page);
  mention_in(ContextType::kProject, nth_id(0x01), page);
  // A meetings "folder" that is a file cannot be listed.
  const std::string meetings = workspace.folder / (nth_id(0x01) + "/meetings");
  std::filesystem::remove_all(meetings);
  testing::write_file(meetings, "not a folder");
  const auto found = service::backlinks::backlinks(*workspace.repositories, page);
  ASSERT_TRUE(found.has_value()) << error_text(found);
  EXPECT_EQ(found->size(), 2u);

  testing::Workspace empty;
  EXPECT_EQ(service::backlinks::backlinks(*empty.repositories, page).value(),
            std::vector<Backlink>{});
}

// The ids of the tasks and threads among `found`, in order.
std::vector<std::string> task_and_thread_ids(const std::vector<Backlink>& found) {
  std::vector<std::string> ids;
  for (const Backlink& backlink : found) {
    if (const auto* task = std::get_if<Backlink::Task>(&backlink.value)) ids.push_back(task->id);
    if (const auto* thread = std::get_if<Backlink::Thread>(&backlink.value)) {
      ids.push_back(thread->thread_id);
    }
  }
  return ids;
}

// Replaces the one occurrence of `from` in the file at `path` with `to`, as an editor would.
void edit_by_hand(const std::string& path, std::string_view from, std::string_view to) {
  std::string bytes = testing::read_file_or_missing(path);
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << path;
  bytes.replace(at, from.size(), to);
  testing::write_file(path, bytes);
}

TEST_F(BacklinksTest, AMentionWrittenIntoOrOutOfAFileByHandIsSeenAtTheNextCall) {
  const std::string page = nth_id(0x02);
  const std::string other_page = nth_id(0x15);
  const std::string task = nth_id(0x3f);
  const std::string task_file = workspace.folder / ("tasks/" + task + ".json");
  // A message of the thread 0x34 (Garden club), whose body holds no mention yet.
  const std::string message_file =
      workspace.folder / (nth_id(0x27) + "/messages/" + nth_id(0x35) + ".json");
  const std::string body = R"("body": "I prefer the warm ones.")";
  const std::string mentioning_body =
      R"("body": "{\"type\":\"doc\",\"content\":[{\"type\":\"wikiMention\",\"attrs\":{\"id\":\")" +
      page + R"(\"}}]}")";
  mention_in(ContextType::kTask, task, page);
  const auto backlinks = [&] {
    // Every file has settled, so the stores hold what they read.
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(2 * store::HeldFolders::kSettledNanoseconds));
    const auto found = service::backlinks::backlinks(*workspace.repositories, page);
    EXPECT_TRUE(found.has_value()) << error_text(found);
    return task_and_thread_ids(found.value_or(std::vector<Backlink>{}));
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(backlinks(), Ids{task});

  edit_by_hand(task_file, page, other_page);
  EXPECT_EQ(backlinks(), Ids{});
  edit_by_hand(task_file, other_page, page);
  edit_by_hand(message_file, body, mentioning_body);
  EXPECT_EQ(backlinks(), (Ids{nth_id(0x34), task}));
  edit_by_hand(message_file, mentioning_body, body);
  EXPECT_EQ(backlinks(), Ids{task});
}

}  // namespace
}  // namespace tessel::service
