// The wiki commands end to end through the dispatcher, against a real data folder: where new pages
// go, listings with and without content, deleting a page with everything below it, and the
// records that mention a page, in their order, the same whether the background fill has held them
// or not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/content_commands.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/settings/locations.hpp"
#include "tessel/settings/store.hpp"
#include "tessel/store/held_folders.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::answer_json;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;

// A node-form rich text that mentions the page `id`, as a content group holds it.
json node_form_mention(std::string_view id) {
  return json::array(
      {{{"type", "urn:hd:node:rtt:paragraph"},
        {"children", json::array({{{"type", "urn:hd:node:rtt:wiki-mention"},
                                   {"attrs", {{"id", id}, {"title", "Target"}}}}})}}});
}

class WikiCommands : public testing::ContentCommands {
 protected:
  WikiCommands() { make_project("p"); }
  // Creates a page and returns its id.
  std::string create_page(std::string_view project, std::string_view parent,
                          std::string_view title) {
    const json page = call_value(
        "create_wiki_page", {{"projectId", project}, {"parentPageId", parent}, {"title", title}});
    return page.is_object() ? page.value("id", "") : "";
  }

  std::vector<std::string> listed_titles(std::string_view project) {
    std::vector<std::string> titles;
    for (const json& page : call_value("list_wiki_pages", {{"projectId", project}})) {
      titles.push_back(page.at("title"));
    }
    return titles;
  }

  // Adds to the context a content group whose rich text mentions `page`.
  void mention(std::string_view context_type, std::string_view context_id, std::string_view page,
               std::string_view group = "urn:hd:node:wiki-content-group") {
    call_value("create_node", {{"req",
                                {{"type", group},
                                 {"parentId", ""},
                                 {"contextId", context_id},
                                 {"contextType", context_type},
                                 {"content", {{"nodes", node_form_mention(page)}}},
                                 {"position", -1}}}});
  }

  // The records mention_everywhere() made.
  struct Mentioning {
    std::string page, topic, thread, loose, known, orphan;
  };

  // Makes a record of every kind that can mention `target` in `project`, each mentioning it: a page
  // "Mentions", the meeting "note", the topic "Decisions" and its thread "Chat" (two messages),
  // the project's home, and tasks with no project, with `project`, and with a deleted project.
  Mentioning mention_everywhere(const std::string& project, const std::string& target) {
    Mentioning made;
    made.page = create_page(project, "", "Mentions");
    mention("wiki", made.page, target);
    EXPECT_EQ(
        call(
            "ensure_node_context",
            json{{"contextId", "note"}, {"contextType", "meeting"}, {"projectId", project}}.dump()),
        resolved("null"));
    mention("meeting", "note", target, "urn:hd:node:meeting-content-group");
    made.topic = call_value("create_topic",
                            {{"projectId", project}, {"name", "Decisions"}, {"description", ""}})
                     .value("id", "");
    EXPECT_EQ(
        call("save_topic_description_nodes",
             json{{"topicId", made.topic}, {"nodesJson", node_form_mention(target).dump()}}.dump()),
        resolved("null"));
    made.thread =
        call_value("create_thread", {{"topicId", made.topic}, {"name", "Chat"}}).value("id", "");
    const std::string editor_form =
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"wikiMention","attrs":{"id":")" +
        target + R"("}}]}]})";
    for (int message = 0; message < 2; ++message) {
      call_value("add_message", {{"threadId", made.thread}, {"body", editor_form}, {"author", ""}});
    }
    mention("project", project, target, "urn:hd:node:project-content-group");
    made.loose = create_task("", "Loose");
    made.known = create_task(project, "Known");
    made.orphan = create_task("deleted-project", "Orphan");
    for (const std::string& task : {made.loose, made.known, made.orphan}) {
      mention("task", task, target, "urn:hd:node:task-content-group");
    }
    return made;
  }

  std::string create_task(std::string project_id, std::string title) {
    domain::Task task;
    task.project_id = std::move(project_id);
    task.title = std::move(title);
    auto stored = state_->services().repositories().tasks().create(std::move(task));
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->id : "";
  }
};

TEST_F(WikiCommands, NewPagesGoAfterTheirLastSibling) {
  EXPECT_EQ(
      call("create_wiki_page", R"({"projectId": "p", "parentPageId": "", "title": "  Notes  "})"),
      resolved(R"({"id":")" + sequential_id(1) +
               R"(","projectId":"p","title":"Notes","position":0,"createdAt":")" +
               std::string(testing::kFixtureStart) + R"(","updatedAt":")" +
               std::string(testing::kFixtureStart) + R"("})"));
  const json second = call_value("create_wiki_page",
                                 {{"projectId", "p"}, {"parentPageId", ""}, {"title", "Second"}});
  EXPECT_EQ(second.at("position"), 1);
  const json child =
      call_value("create_wiki_page",
                 {{"projectId", "p"}, {"parentPageId", sequential_id(1)}, {"title", "Child"}});
  EXPECT_EQ(child.at("position"), 0);
  EXPECT_EQ(child.at("parentPageId"), sequential_id(1));

  // Pages placed by hand: a sibling at 5 alone gives 6; siblings below zero give 0.
  const auto page_at = [&](std::string_view id, std::string_view parent, int position) {
    testing::write_file(data("p/wiki/" + std::string(id) + ".json"),
                        json{{"id", id},
                             {"projectId", "p"},
                             {"parentPageId", parent},
                             {"title", id},
                             {"position", position},
                             {"createdAt", testing::kFixtureStart},
                             {"updatedAt", testing::kFixtureStart}}
                            .dump());
  };
  page_at("five", "high", 5);
  page_at("minus-three", "low", -3);
  page_at("minus-one", "low", -1);
  EXPECT_EQ(create_page("p", "high", "Six").empty(), false);
  EXPECT_EQ(call_value("get_wiki_page", {{"id", sequential_id(4)}}).at("position"), 6);
  EXPECT_EQ(call_value("create_wiki_page",
                       {{"projectId", "p"}, {"parentPageId", "low"}, {"title", "Zero"}})
                .at("position"),
            0);
  // The parent is not looked up.
  EXPECT_EQ(call_value("get_wiki_page", {{"id", sequential_id(5)}}).at("parentPageId"), "low");

  for (const char* project : {"", "../up", ".hidden"}) {
    EXPECT_EQ(call("create_wiki_page",
                   json{{"projectId", project}, {"parentPageId", ""}, {"title", "T"}}.dump()),
              rejected(std::string("invalid id \"") + project + "\""));
  }
  for (const char* title : {"", "   "}) {
    EXPECT_EQ(call("create_wiki_page",
                   json{{"projectId", "p"}, {"parentPageId", ""}, {"title", title}}.dump()),
              rejected("title cannot be empty"));
  }
}

TEST_F(WikiCommands, ListsLeaveNodesOutUnlessAsked) {
  const std::string first = create_page("p", "", "First");
  const std::string second = create_page("p", "", "Second");
  mention("wiki", second, first);
  const json bare = call_value("list_wiki_pages", {{"projectId", "p"}});
  const json full = call_value("list_wiki_pages_with_nodes", {{"projectId", "p"}});
  ASSERT_EQ(bare.size(), 2u);
  ASSERT_EQ(full.size(), 2u);
  EXPECT_FALSE(bare.at(1).contains("nodes"));
  EXPECT_EQ(full.at(1).at("nodes").size(), 1u);
  EXPECT_EQ(full.at(0).at("id"), first);
  EXPECT_FALSE(full.at(0).contains("nodes"));
  EXPECT_EQ(call("list_wiki_pages", R"({"projectId": "nothing-here"})"), resolved("[]"));
  EXPECT_EQ(call("list_wiki_pages_with_nodes", R"({"projectId": "nothing-here"})"), resolved("[]"));
}

TEST_F(WikiCommands, RenameAndGetRefuseUnknownPagesAfterTheTitle) {
  const std::string page = create_page("p", "", "Old");
  set_clock("2024-05-02T08:30:00Z");
  EXPECT_EQ(call("rename_wiki_page", json{{"id", page}, {"title", " New "}}.dump()),
            resolved("null"));
  const json renamed = call_value("get_wiki_page", {{"id", page}});
  EXPECT_EQ(renamed.at("title"), "New");
  EXPECT_EQ(renamed.at("updatedAt"), "2024-05-02T08:30:00Z");
  EXPECT_EQ(renamed.at("createdAt"), testing::kFixtureStart);

  EXPECT_EQ(call("rename_wiki_page", R"({"id": "missing", "title": " "})"),
            rejected("title cannot be empty"));
  EXPECT_EQ(call("rename_wiki_page", R"({"id": "missing", "title": "X"})"), rejected("not found"));
  EXPECT_EQ(call("get_wiki_page", R"({"id": "missing"})"), rejected("not found"));
  EXPECT_EQ(call("delete_wiki_page", R"({"id": "missing"})"), rejected("not found"));
  // An id that is not one path element is never looked up outside the wiki folders.
  EXPECT_EQ(call("get_wiki_page", R"({"id": "../wiki/)" + page + R"("})"), rejected("not found"));
}

TEST_F(WikiCommands, DeleteRemovesThePageAndEveryPageBelowIt) {
  const std::string top = create_page("p", "", "Top");
  const std::string child = create_page("p", top, "Child");
  create_page("p", child, "Grandchild");
  create_page("p", "", "Other");
  create_page("p", top, "Second child");
  EXPECT_EQ(call("delete_wiki_page", json{{"id", top}}.dump()), resolved("null"));
  EXPECT_EQ(listed_titles("p"), (std::vector<std::string>{"Other"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data("p/wiki")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WikiCommands, AWikiFolderLinkedOutOfTheDataFolderIsNeverFollowed) {
  // A link planted where the project's wiki folder was leads to a folder elsewhere that holds a
  // page file: neither a delete nor a create may reach it.
  const std::string page = create_page("p", "", "Top");
  const test_support::TempFolder outside;
  std::filesystem::rename(data("p/wiki"), outside / "wiki");
  std::filesystem::create_directory_symlink(outside / "wiki", data("p/wiki"));
  const std::string file = outside / ("wiki/" + page + ".json");
  const std::string before = read_file(file);

  const std::string refused = ": Invalid cross-device link (os error 18)";
  EXPECT_EQ(call("delete_wiki_page", json{{"id", page}}.dump()),
            rejected(data("p/wiki/" + page + ".json") + refused));
  EXPECT_FALSE(
      call("create_wiki_page", R"({"projectId": "p", "parentPageId": "", "title": "X"})").resolved);
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside / "wiki"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WikiCommands, BacklinksComeInTheirOrderWithTheStateOfEachTasksProject) {
  const std::string project = call_value("create_project", {{"name", "Alpha"}}).value("id", "");
  const std::string target = create_page(project, "", "Target");
  EXPECT_EQ(call("find_wiki_backlinks", json{{"pageId", target}}.dump()), resolved("[]"));

  // A page that only mentions itself has no backlinks.
  mention("wiki", target, target);
  EXPECT_EQ(call("find_wiki_backlinks", json{{"pageId", target}}.dump()), resolved("[]"));

  const Mentioning made = mention_everywhere(project, target);
  const std::string alpha = R"("project":{"id":")" + project + R"(","name":"Alpha"})";
  EXPECT_EQ(
      call("find_wiki_backlinks", json{{"pageId", target}}.dump()),
      resolved(R"([{"kind":"page","id":")" + made.page + R"(","title":"Mentions",)" + alpha +
               R"(},{"kind":"meeting","id":"note","title":"note",)" + alpha +
               R"(},{"kind":"topic","id":")" + made.topic + R"(","name":"Decisions",)" + alpha +
               R"(},{"kind":"thread","threadId":")" + made.thread +
               R"(","name":"Chat","topicId":")" + made.topic + R"(","topicName":"Decisions",)" +
               alpha + R"(},{"kind":"home",)" + alpha + R"(},{"kind":"task","id":")" + made.loose +
               R"(","title":"Loose","project":{"state":"none"}},)" + R"({"kind":"task","id":")" +
               made.known + R"(","title":"Known","project":{"state":"known","id":")" + project +
               R"(","name":"Alpha"}},{"kind":"task","id":")" + made.orphan +
               R"(","title":"Orphan","project":{"state":"unknown","id":"deleted-project"}}])"));
}

// The background fill works out ahead what each record's rich text mentions; what it holds must
// answer exactly as the files read by the command itself do, at the first call after the fill and
// at every later one.
TEST_F(WikiCommands, BacklinksAnswerTheSameBeforeAndAfterTheBackgroundFill) {
  const std::string project = call_value("create_project", {{"name", "Alpha"}}).value("id", "");
  const std::string target = create_page(project, "", "Target");
  mention("wiki", target, target);
  const Mentioning made = mention_everywhere(project, target);
  // A second project whose records mention another page only.
  const std::string beta = call_value("create_project", {{"name", "Beta"}}).value("id", "");
  const std::string other = create_page(beta, "", "Other");
  mention("wiki", create_page(beta, "", "Elsewhere"), other);
  mention("task", create_task(beta, "Unrelated"), other, "urn:hd:node:task-content-group");
  ASSERT_TRUE(
      migration::record_data_version(state_->settings(), migration::runner::latest_version()));
  // Only files that have settled are held.
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(2 * store::HeldFolders::kSettledNanoseconds));

  const std::string arguments = json{{"pageId", target}}.dump();
  reopen();
  const testing::Answer unfilled = call("find_wiki_backlinks", arguments);
  ASSERT_EQ(answer_json(unfilled).size(), 8U);

  reopen();
  state_->start_filling_held_records();
  state_->held_records_fill().wait();
  // Every record file written above is held: tasks, pages, the meeting, topic, thread, messages.
  EXPECT_GE(state_->stores()->held_count(), 12U);
  EXPECT_EQ(call("find_wiki_backlinks", arguments), unfilled);
  EXPECT_EQ(call("find_wiki_backlinks", arguments), unfilled);
  const std::string other_arguments = json{{"pageId", other}}.dump();
  const testing::Answer other_filled = call("find_wiki_backlinks", other_arguments);
  reopen();
  EXPECT_EQ(other_filled, call("find_wiki_backlinks", other_arguments));
  EXPECT_EQ(answer_json(other_filled).size(), 2U);
}

}  // namespace
}  // namespace tessel
