// A realistic data folder with every record kind, written through the stores, read back and
// rewritten.
#include "support/workspace.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store {
namespace {

using testing::TempFolder;
using testing::Workspace;

// Returns the bytes of every file under `folder`, by path relative to it.
std::map<std::string, std::string> files_under(const std::string& folder) {
  // A map sorted by path makes two results comparable whatever order the directory iterator visits
  // the files in.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are skipped, so an empty folder on one side does not show up as a difference.
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps line endings as they are on disk, which a comparison byte for byte depends
    // on.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    // For an empty file this inserts nothing and sets the fail bit on `content`, but `str()` still
    // returns the empty string that is wanted.
    content << in.rdbuf();
    files[std::filesystem::relative(entry.path(), folder).string()] = content.str();
  }
  return files;
}

// Returns the records of `all` that `keep` accepts, prepared as a list shows them.
template <typename Record, typename Keep, typename Prepare>
std::vector<Record> as_listed(const std::vector<Record>& all, Keep keep, Prepare prepare) {
  // Works on copies, so `prepare` may clear and sort them while the written records stay whole for
  // later comparisons. It runs after the filter and gets the entire list, because sorting needs
  // all the records at once.
  std::vector<Record> records;
  for (const Record& record : all) {
    if (keep(record)) records.push_back(record);
  }
  prepare(records);
  return records;
}

// Lists leave the nodes out while reads by id return them, so expected lists go through this
// first.
template <typename Record>
void clear_nodes(std::vector<Record>& records) {
  for (Record& record : records) record.nodes.clear();
}

// A generic lambda, so that one filter fits every record type.
constexpr auto kAll = [](const auto&) { return true; };

// The workspace is written once for the suite: each write is synced to the disk, which is the
// slow part.
class WorkspaceTest : public ::testing::Test {
 protected:
  // The order is fixed: the stores open on the folder's path, and the workspace is written through
  // the stores. The fixed clock and the sequential ids make every run produce the same ids and
  // times, without which the files could not match a stored fixture.
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempFolder>();
    stores_ = *Stores::open(root_->path(), testing::workspace_clock(),
                            std::make_shared<ids::SequentialIds>(), file::posix_file_system());
    written_ = std::make_unique<Workspace>(*testing::write_workspace(*stores_));
  }
  // Releases in the reverse order of setup, so the stores are gone before the folder they work in.
  static void TearDownTestSuite() {
    written_.reset();
    stores_.reset();
    root_.reset();
  }

  // Shared by all tests of the suite, so a test must leave the files as it found them. The
  // rewriting test writes to them but ends with the same bytes.
  static std::unique_ptr<TempFolder> root_;
  static std::shared_ptr<Stores> stores_;
  static std::unique_ptr<Workspace> written_;
};

// Static members need a definition outside the class. They hold null until `SetUpTestSuite` fills
// them.
std::unique_ptr<TempFolder> WorkspaceTest::root_;
std::shared_ptr<Stores> WorkspaceTest::stores_;
std::unique_ptr<Workspace> WorkspaceTest::written_;

TEST_F(WorkspaceTest, WritingTheWorkspaceGivesTheStoredFixtureByteForByte) {
  // Whole maps are compared, so a missing or an extra file fails the test just as a changed byte
  // does.
  EXPECT_EQ(files_under(root_->path()), files_under(testing::kWorkspaceFixture));
}

// The expected lists are built from the records kept in `written_`, by filtering, clearing what
// lists omit and sorting. The stores are then asked for the same records by project, by parent, by
// id and across all projects, as each kind allows.
TEST_F(WorkspaceTest, EveryRecordKindListsAndReadsBackAsWritten) {
  const Stores& stores = *stores_;
  // Guards the loop below, which would pass without checking anything if there were no projects.
  ASSERT_EQ(written_->projects.size(), 3u);
  EXPECT_EQ(*stores.projects().list(), as_listed(written_->projects, kAll, [](auto& projects) {
    clear_nodes(projects);
    order::sort_projects(projects);
  }));
  for (const domain::Project& project : written_->projects) {
    EXPECT_EQ(*stores.projects().get_by_id(project.id), project);
    // Generic, so the same filter serves every kind that carries a `project_id`.
    const auto of_project = [&](const auto& record) { return record.project_id == project.id; };
    EXPECT_EQ(*stores.wiki().list_by_project(project.id),
              as_listed(written_->wiki_pages, of_project, [](auto& pages) {
                clear_nodes(pages);
                order::sort_wiki_pages(pages);
              }));
    EXPECT_EQ(*stores.meetings().list_by_project(project.id),
              as_listed(written_->meetings, of_project, [](auto& notes) {
                clear_nodes(notes);
                order::sort_meetings(notes);
              }));
    // Actors are listed complete, so the sort function is passed directly with nothing to clear.
    // The same goes for deadlines, task groups and tasks.
    EXPECT_EQ(*stores.actors().list_by_project(project.id),
              as_listed(written_->actors, of_project, order::sort_actors));
    EXPECT_EQ(*stores.standups().list_by_project(project.id),
              as_listed(written_->standups, of_project, [](auto& standups) {
                clear_nodes(standups);
                order::sort_standups(standups);
              }));
    EXPECT_EQ(*stores.deadlines().list_by_project(project.id),
              as_listed(written_->deadlines, of_project, order::sort_deadlines));
    EXPECT_EQ(*stores.topics().list_by_project(project.id),
              as_listed(written_->topics, of_project, [](auto& topics) {
                // Topics lose their links in lists as well as their nodes.
                for (domain::Topic& topic : topics) topic.links.clear();
                clear_nodes(topics);
                order::sort_topics(topics);
              }));
    EXPECT_EQ(*stores.task_groups().list_by_project(project.id),
              as_listed(written_->task_groups, of_project, order::sort_task_groups));
    EXPECT_EQ(*stores.tasks().list_by_project(project.id),
              as_listed(written_->tasks, of_project, order::sort_tasks));
  }
  // Reads by id are compared with the complete records, so nodes and links dropped from the lists
  // above are checked here.
  for (const auto& page : written_->wiki_pages) EXPECT_EQ(*stores.wiki().get_by_id(page.id), page);
  for (const auto& note : written_->meetings) {
    EXPECT_EQ(*stores.meetings().get_by_id(note.id), note);
  }
  for (const auto& actor : written_->actors) EXPECT_EQ(*stores.actors().get_by_id(actor.id), actor);
  for (const auto& standup : written_->standups) {
    EXPECT_EQ(*stores.standups().get_by_id(standup.id), standup);
    // Looking up by project and day must find this very standup, so the workspace must not hold
    // two different ones for the same project and day.
    EXPECT_EQ(*stores.standups().get_by_day(standup.project_id, standup.day), standup);
  }
  for (const auto& deadline : written_->deadlines) {
    EXPECT_EQ(*stores.deadlines().get_by_id(deadline.id), deadline);
  }
  // One list sorted across all projects, not the project lists joined one after another.
  EXPECT_EQ(*stores.deadlines().list_all(),
            as_listed(written_->deadlines, kAll, order::sort_deadlines));
  for (const auto& topic : written_->topics) {
    EXPECT_EQ(*stores.topics().get_by_id(topic.id), topic);
    // A topic without threads is covered too: the filter then gives an empty list, and the store
    // must return an empty list instead of an error.
    EXPECT_EQ(*stores.threads().list_by_topic(topic.id),
              as_listed(
                  written_->threads,
                  [&](const domain::Thread& thread) { return thread.topic_id == topic.id; },
                  order::sort_threads));
  }
  for (const auto& thread : written_->threads) {
    EXPECT_EQ(*stores.messages().list_by_thread(thread.id),
              as_listed(
                  written_->messages,
                  [&](const domain::Message& message) { return message.thread_id == thread.id; },
                  order::sort_messages));
  }
  for (const auto& message : written_->messages) {
    EXPECT_EQ(*stores.messages().get_by_id(message.id), message);
  }
  EXPECT_EQ(*stores.tasks().list_all(), as_listed(written_->tasks, kAll, order::sort_tasks));
  // Statuses and reminders are compared only through `list_all`.
  EXPECT_EQ(*stores.statuses().list_all(),
            as_listed(written_->statuses, kAll, order::sort_statuses));
  EXPECT_EQ(*stores.task_groups().list_all(),
            as_listed(written_->task_groups, kAll, order::sort_task_groups));
  EXPECT_EQ(*stores.reminders().list_all(),
            as_listed(written_->reminders, kAll, order::sort_reminders));
}

// Reads the record file at `path` as a `Record` and writes it back in place.
template <typename Record>
void rewrite(const std::string& path) {
  file::FileSystem& file_system = file::posix_file_system();
  const auto record = fs::read_json<Record>(file_system, path);
  // A failed ASSERT returns from this function only, so the caller goes on with the next file. The
  // return also keeps `*record` from being read when there is no record.
  ASSERT_TRUE(record) << record.error().display();
  ASSERT_TRUE(fs::write_json(file_system, path, *record).has_value()) << path;
}

TEST_F(WorkspaceTest, RewritingEveryRecordChangesNoByte) {
  // Maps the name of the folder that holds a record to the type it must be read as.
  const std::map<std::string, std::function<void(const std::string&)>> by_folder = {
      {"tasks", rewrite<domain::Task>},         {"reminders", rewrite<domain::Reminder>},
      {"statuses", rewrite<domain::Status>},    {"task_groups", rewrite<domain::TaskGroup>},
      {"wiki", rewrite<domain::WikiPage>},      {"meetings", rewrite<domain::MeetingNote>},
      {"actors", rewrite<domain::Actor>},       {"standups", rewrite<domain::Standup>},
      {"deadlines", rewrite<domain::Deadline>}, {"topics", rewrite<domain::Topic>},
      {"threads", rewrite<domain::Thread>},     {"messages", rewrite<domain::Message>},
  };
  // The loop walks this snapshot and not the live folder, so replacing files during the loop
  // cannot disturb the iteration.
  const auto before = files_under(root_->path());
  for (const auto& [relative, bytes] : before) {
    const std::filesystem::path path(relative);
    const std::string file = *root_ / relative;
    // A project file is recognised by its own name, since its folder is not one of the kinds in
    // the table.
    if (path.filename() == "project.json") {
      rewrite<domain::Project>(file);
    } else {
      // The type comes from the parent folder: "p/topics/t.json" gives "topics" and so a `Topic`.
      // `at` throws for a folder missing from the table, so a new kind makes the test fail until
      // it is added instead of being skipped.
      by_folder.at(path.parent_path().filename().string())(file);
    }
  }
  // Comparing the whole folder also catches files that a rewrite left behind or removed.
  EXPECT_EQ(files_under(root_->path()), before);
}

}  // namespace
}  // namespace tessel::store
