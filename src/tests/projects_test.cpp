// The project commands end to end through the dispatcher: JSON arguments in, the exact answer or
// rejection text out, against a real temporary data folder with a fixed clock and sequential ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/app_state.hpp"
#include "command/native_pickers.hpp"
#include "command/worker_pool.hpp"
#include "support/command_harness.hpp"
#include "support/fake_pickers.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::rejected;
using testing::resolved;

constexpr const char* kFirstId = "00000000-0000-4000-8000-000000000001";
constexpr const char* kCreated = "2024-05-01T10:00:00Z";

// A file that cannot be opened reads as "<missing>", so a comparison shows the absence as plain
// text instead of ending the test with an exception.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the content is written out before a
// command reads the file.
void write_file(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The members are declared in the order they depend on each other: the picker fake exists before
// the handle built from it, and the state comes last, so it is destroyed first, while the
// temporary folder is still there.
class ProjectCommands : public ::testing::Test {
 protected:
  ProjectCommands()
      : clock_(std::make_shared<clock::FixedClock>(time::GoTime::parse_rfc3339(kCreated).value())),
        app_(pickers_) {
    // The state shares the fixture's clock, so setting clock_ later changes the times that the
    // commands store. Settings live under the temporary home and records under its "data" folder.
    auto state = state::AppState::open(
        settings::Store(settings::Locations::under_home(home_.path()), file::posix_file_system()),
        home_ / "data", file::posix_file_system_beneath(home_ / "data"), clock_,
        std::make_shared<ids::SequentialIds>());
    EXPECT_TRUE(state.has_value()) << state.error();
    state_ = std::move(*state);
  }

  // Runs one command with the fixture's state and pickers and without a page. A rejection comes
  // back as an Answer too, so refusals are compared in the same way as results.
  Answer call(std::string_view name, std::string_view arguments) {
    return testing::call_json(runner_,
                              CommandContext{.state = state_.get(), .app = &app_, .page = nullptr},
                              name, arguments);
  }

  std::string data(std::string_view relative) const {
    return home_ / "data/" + std::string(relative);
  }

  // A project is stored as project.json in a folder named by its id. The default fits tests that
  // create one project first, since the sequential ids begin with kFirstId.
  std::string project_file(std::string_view id = kFirstId) const {
    return data(std::string(id) + "/project.json");
  }

  // Creates "Launch" (the first id) and moves the clock on, so that changes show in "updatedAt".
  void create_launch() {
    // A failed ASSERT leaves only this helper, not the test that called it. The clock moves after
    // the creation, so "createdAt" stays on 1 May while later changes are stamped 2 May, 08:30.
    ASSERT_TRUE(call("create_project", R"({"name": "Launch"})").resolved);
    clock_->set(time::GoTime::parse_rfc3339("2024-05-02T08:30:00Z").value());
  }

  test_support::TempFolder home_;
  std::shared_ptr<clock::FixedClock> clock_;
  testing::FakePickers pickers_;
  AppHandle app_;
  WorkerPool runner_{2};
  std::unique_ptr<state::AppState> state_;
};

TEST_F(ProjectCommands, CreateTrimsTheNameAndAnswersTheNewProject) {
  // The answer is compared as a whole, which fixes the key order, the default "wiki" section and
  // the equal creation and update times.
  EXPECT_EQ(call("create_project", R"({"name": "  Launch  "})"),
            resolved(std::string(R"({"id":")") + kFirstId +
                     R"(","name":"Launch","sections":["wiki"],"createdAt":")" + kCreated +
                     R"(","updatedAt":")" + kCreated + R"("})"));
  // The stored file has a space after each colon and the answer has none, so searches in the file
  // are spelled differently from searches in an answer.
  EXPECT_NE(read_file(project_file()).find("\"name\": \"Launch\""), std::string::npos);
  EXPECT_EQ(call("list_projects", "{}").text.front(), '[');
  // Three spaces trim to nothing, which counts as an empty name. A missing key is a different
  // refusal that names the argument and the command.
  EXPECT_EQ(call("create_project", R"({"name": "   "})"), rejected("project name cannot be empty"));
  EXPECT_EQ(call("create_project", "{}"),
            rejected("invalid args `name` for command `create_project`: command create_project "
                     "missing required key name"));
}

TEST_F(ProjectCommands, ListIsEmptyOnAFreshDataFolderThenOldestFirst) {
  EXPECT_EQ(call("list_projects", "{}"), resolved("[]"));
  create_launch();
  ASSERT_TRUE(call("create_project", R"({"name": "Second"})").resolved);
  const Answer listed = call("list_projects", "{}");
  ASSERT_TRUE(listed.resolved);
  // Comparing the two positions in the text checks the order: "Launch" was created on 1 May and
  // "Second" after the clock moved to 2 May.
  EXPECT_LT(listed.text.find("Launch"), listed.text.find("Second"));
}

TEST_F(ProjectCommands, RenameChecksTheNameBeforeTheProject) {
  // Both the name and the id are bad here, so the answer shows which check runs first. With a
  // usable name the same id gets as far as the lookup.
  EXPECT_EQ(call("rename_project", R"({"id": "nobody", "name": " "})"),
            rejected("project name cannot be empty"));
  EXPECT_EQ(call("rename_project", R"({"id": "nobody", "name": "X"})"), rejected("not found"));
  create_launch();
  EXPECT_EQ(call("rename_project", std::string(R"({"id": ")") + kFirstId + R"(", "name": " Go "})"),
            resolved("null"));
  const std::string stored = read_file(project_file());
  EXPECT_NE(stored.find("\"name\": \"Go\""), std::string::npos);
  EXPECT_NE(stored.find("\"updatedAt\": \"2024-05-02T08:30:00Z\""), std::string::npos);
  EXPECT_NE(stored.find(std::string("\"createdAt\": \"") + kCreated), std::string::npos);
}

TEST_F(ProjectCommands, SectionsAreCheckedThenNormalised) {
  create_launch();
  const std::string id = std::string(R"("id": ")") + kFirstId + "\"";
  // The repeated "wiki" is dropped and the rest is put into a fixed order, whatever the request's
  // order: standups, wiki, wiki, actors becomes wiki, actors, standups.
  Answer answer = call("set_project_sections",
                       "{" + id + R"(, "sections": ["standups", "wiki", "wiki", "actors"]})");
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_NE(answer.text.find(R"("sections":["wiki","actors","standups"])"), std::string::npos);

  const std::string before = read_file(project_file());
  // Section words are case-sensitive and the first unknown one is reported, so "Wiki" is named and
  // "nope" is not. One bad word refuses the whole list, including the valid "wiki".
  EXPECT_EQ(call("set_project_sections", "{" + id + R"(, "sections": ["wiki", "Wiki", "nope"]})"),
            rejected("unknown project section \"Wiki\""));
  EXPECT_EQ(read_file(project_file()), before);

  // An empty list is a valid choice and is kept empty; the default "wiki" does not come back.
  answer = call("set_project_sections", "{" + id + R"(, "sections": []})");
  EXPECT_NE(answer.text.find(R"("sections":[])"), std::string::npos) << answer.text;
  EXPECT_EQ(call("set_project_sections", R"({"id": "nobody", "sections": ["wiki"]})"),
            rejected("not found"));
  EXPECT_EQ(call("set_project_sections", "{" + id + R"(, "sections": "wiki"})"),
            rejected("invalid args `sections` for command `set_project_sections`: invalid type: "
                     "string \"wiki\", expected a sequence"));
}

TEST_F(ProjectCommands, SectionsAnswerLeavesTheStoredNodesOut) {
  create_launch();
  // A project whose file holds content nodes.
  std::string stored = read_file(project_file());
  const std::string nodes =
      R"("nodes": [{"id": "n1", "type": "urn:hd:node:project-content-group", )"
      R"("contextId": ")" +
      std::string(kFirstId) +
      R"(", "contextType": "project", "content": null, "position": 0, )"
      R"("createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"}],)";
  // The position is found before the insertion, so it is the project's own "createdAt" and not the
  // one inside the node. The inserted text ends with a comma, which keeps the file valid JSON.
  stored.insert(stored.find("\"createdAt\""), nodes + "\n  ");
  write_file(project_file(), stored);

  const Answer answer = call("set_project_sections", std::string(R"({"id": ")") + kFirstId +
                                                         R"(", "sections": ["topics"]})");
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text.find("\"nodes\""), std::string::npos);
  // Changing the sections rewrites the file, and the node must survive that even though the answer
  // leaves it out.
  EXPECT_NE(read_file(project_file()).find("\"n1\""), std::string::npos);
  EXPECT_EQ(call("list_projects", "{}").text.find("\"nodes\""), std::string::npos);
}

TEST_F(ProjectCommands, DeadlineIsStoredAsSentOrRemoved) {
  create_launch();
  const std::string id = std::string(R"("id": ")") + kFirstId + "\"";
  // The deadline id is not looked up, so one that matches no deadline is stored as it is. An empty
  // text removes the key from the file instead of storing an empty value.
  EXPECT_EQ(call("set_project_deadline", "{" + id + R"(, "deadlineId": "no-such-deadline"})"),
            resolved("null"));
  EXPECT_NE(read_file(project_file()).find("\"deadlineId\": \"no-such-deadline\""),
            std::string::npos);
  EXPECT_EQ(call("set_project_deadline", "{" + id + R"(, "deadlineId": ""})"), resolved("null"));
  EXPECT_EQ(read_file(project_file()).find("deadlineId"), std::string::npos);
  EXPECT_EQ(call("set_project_deadline", R"({"id": "nobody", "deadlineId": "d"})"),
            rejected("not found"));
}

TEST_F(ProjectCommands, ImageThroughThePickerUpToFiveMegabytes) {
  create_launch();
  const std::string id = std::string(R"({"id": ")") + kFirstId + R"("})";
  const std::string exact = home_ / "exact.png";
  const std::string over = home_ / "over.png";
  const std::string bare = home_ / "picture";
  // The limit is 5 x 1024 x 1024 = 5,242,880 bytes and is itself allowed; the second file is a
  // single byte over it.
  write_file(exact, std::string(5'242'880, 'a'));
  write_file(over, std::string(5'242'881, 'a'));
  write_file(bare, "abc");

  // Cancelled: null, nothing changes.
  const std::string before = read_file(project_file());
  // No outcome has been queued, and the fake then answers as if the user had cancelled. The
  // request is still recorded.
  EXPECT_EQ(call("pick_and_set_project_image", id), resolved("null"));
  EXPECT_EQ(read_file(project_file()), before);
  ASSERT_EQ(pickers_.requests.size(), 1u);
  EXPECT_EQ(pickers_.requests[0],
            (PickRequest{PickRequest::Kind::kFile, "Choose project image",
                         FileFilter{"Images", {"png", "jpg", "jpeg", "gif", "webp", "svg"}}}));

  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, over});
  EXPECT_EQ(call("pick_and_set_project_image", id), rejected("image is too large (max 5 MB)"));
  EXPECT_EQ(read_file(project_file()), before);

  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, exact});
  Answer answer = call("pick_and_set_project_image", id);
  // The failure text is cut to 200 characters because the data URL of this image is almost seven
  // million characters long.
  ASSERT_TRUE(answer.resolved) << answer.text.substr(0, 200);
  // "YWFh" is the base64 of "aaa", the first three bytes of the file. The media type follows from
  // the .png ending.
  EXPECT_NE(answer.text.find(R"("imageDataUrl":"data:image/png;base64,YWFh)"), std::string::npos);

  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, bare});
  answer = call("pick_and_set_project_image", id);
  // Without a file ending the type falls back to application/octet-stream. The three bytes "abc"
  // encode to "YWJj" with no padding, so the closing quote can be part of the search.
  EXPECT_NE(answer.text.find(R"("imageDataUrl":"data:application/octet-stream;base64,YWJj")"),
            std::string::npos)
      << answer.text;

  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, home_ / "gone.png"});
  EXPECT_EQ(call("pick_and_set_project_image", id),
            rejected(home_ / "gone.png" + ": No such file or directory (os error 2)"));

  // The file is checked before the project is looked up.
  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, over});
  EXPECT_EQ(call("pick_and_set_project_image", R"({"id": "nobody"})"),
            rejected("image is too large (max 5 MB)"));
  // This file passes the size check, so the unknown id is now what refuses the call.
  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, bare});
  EXPECT_EQ(call("pick_and_set_project_image", R"({"id": "nobody"})"), rejected("not found"));

  EXPECT_EQ(call("clear_project_image", id), resolved("null"));
  EXPECT_EQ(read_file(project_file()).find("imageDataUrl"), std::string::npos);
  EXPECT_EQ(call("clear_project_image", R"({"id": "nobody"})"), rejected("not found"));
}

TEST_F(ProjectCommands, DeleteRefusesAnUnknownIdWithoutChangeAndRemovesAKnownOne) {
  create_launch();
  // A task of a project that does not exist keeps its project when the delete is refused.
  ASSERT_TRUE(call("create_project", R"({"name": "Other"})").resolved);
  const std::string task = data("tasks/t1.json");
  write_file(task, R"({"id": "t1", "projectId": "ghost", "title": "Keep", "priority": "none"})");
  const std::string task_before = read_file(task);
  // The task refers to "ghost", so a delete that tidied up tasks before looking for the project
  // would change its file.
  EXPECT_EQ(call("delete_project", R"({"id": "ghost"})"), rejected("not found"));
  EXPECT_EQ(read_file(task), task_before);

  EXPECT_EQ(call("delete_project", std::string(R"({"id": ")") + kFirstId + R"("})"),
            resolved("null"));
  // The whole folder of the project goes, not only its project.json, and the other project stays
  // listed.
  EXPECT_FALSE(std::filesystem::exists(data(kFirstId)));
  const Answer listed = call("list_projects", "{}");
  EXPECT_EQ(listed.text.find("Launch"), std::string::npos);
  EXPECT_NE(listed.text.find("Other"), std::string::npos);
}

}  // namespace
}  // namespace tessel
