// One bad entry in the data folder never hides the rest: a top-level folder that cannot be
// examined is not a project, an entry named like a record that is no file is not a record, and a
// lenient listing leaves out a record file that cannot be read, naming it on standard error. A
// lookup of the one bad entry by its own id still reports what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store {
namespace {

using file::testing::Fault;
using file::testing::Step;
using testing::exists;
using testing::ids_of;
using testing::make_folder;
using testing::TempFolder;
using testing::write_file;

class BadEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stores().projects().create(project("p1")));
    ASSERT_TRUE(stores().projects().create(project("p2")));
    domain::Deadline deadline;
    deadline.id = "d1";
    deadline.project_id = "p1";
    ASSERT_TRUE(stores().deadlines().create(deadline));
    domain::Topic topic;
    topic.id = "topic";
    topic.project_id = "p1";
    ASSERT_TRUE(stores().topics().create(topic));
    ASSERT_TRUE(stores().threads().create(thread("thread")));
    domain::Task task;
    task.id = "t1";
    task.project_id = "p1";
    ASSERT_TRUE(stores().tasks().create(task));
    for (const char* id : {"r1", "r2"}) {
      domain::Reminder reminder;
      reminder.id = id;
      reminder.project_id = "p1";
      reminder.context_id = "t1";
      ASSERT_TRUE(stores().reminders().create(reminder));
    }

    // A lost+found of another user: it sorts before the projects, and nothing in it can be
    // looked at. A pipe stands among the tasks, and one reminder cannot be read.
    make_folder(root_ / "lost+found");
    for (const Step step : {Step::kStatus, Step::kReadFile, Step::kListFolder}) {
      faulty_.inject({.step = step,
                      .code = EACCES,
                      .path = root_ / "lost+found",
                      .every = true,
                      .inside = true});
    }
    faulty_.inject(
        {.step = Step::kListFolder, .code = EACCES, .path = root_ / "lost+found", .every = true});
    ASSERT_EQ(::mkfifo((root_ / "tasks/x.json").c_str(), 0600), 0);
    faulty_.inject({.step = Step::kReadFile,
                    .code = EACCES,
                    .path = root_ / "reminders/r2.json",
                    .every = true});
  }

  static domain::Thread thread(std::string id) {
    domain::Thread made;
    made.id = std::move(id);
    made.topic_id = "topic";
    return made;
  }
  static domain::Project project(std::string id) {
    domain::Project made;
    made.id = std::move(id);
    return made;
  }
  const Stores& stores() const { return **stores_; }

  TempFolder root_;
  testing::Sources sources_;
  file::testing::FaultyFileSystem faulty_;
  std::expected<std::shared_ptr<Stores>, StoreError> stores_ =
      Stores::open(root_.path(), sources_.clock, sources_.ids, faulty_);
};

TEST_F(BadEntriesTest, ListingsAndScansPassOverAFolderThatCannotBeExamined) {
  EXPECT_EQ(ids_of(stores().projects().list().value()), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(ids_of(stores().deadlines().list_all().value()), std::vector<std::string>{"d1"});
  // Lookups by id scan every folder in name order, lost+found before the projects.
  EXPECT_EQ(stores().deadlines().get_by_id("d1").value().id, "d1");
  EXPECT_EQ(stores().wiki().get_by_id("missing").error(), StoreError::not_found());
  EXPECT_EQ(ids_of(stores().threads().list_by_topic("topic").value()),
            std::vector<std::string>{"thread"});
  ASSERT_TRUE(stores().threads().create(thread("second")));

  // The folder itself, looked up as a project by its id, reports why it is none.
  const StoreError denied =
      StoreError::io(root_ / "lost+found/project.json", file::OsError::from_code(EACCES));
  EXPECT_EQ(stores().projects().get_by_id("lost+found").error(), denied);
  EXPECT_EQ(stores().projects().delete_("lost+found").error(), denied);

  ASSERT_TRUE(stores().purge_all());
  EXPECT_EQ(stores().projects().list().value().size(), 0u);
  EXPECT_TRUE(exists(root_ / "lost+found"));
}

TEST_F(BadEntriesTest, AnEntryNamedLikeARecordThatIsNoFileIsNoRecord) {
  EXPECT_EQ(ids_of(stores().tasks().list_all().value()), std::vector<std::string>{"t1"});
  EXPECT_EQ(ids_of(stores().tasks().list_by_project("p1").value()), std::vector<std::string>{"t1"});
  domain::Task second;
  second.project_id = "p1";
  EXPECT_EQ(stores().tasks().create(second).value().position, 2048);
  EXPECT_EQ(stores().tasks().get_by_id("x").error().display(),
            root_ / "tasks/x.json: not a regular file");
}

TEST_F(BadEntriesTest, LenientListingsLeaveOutAnUnreadableRecordAndNameIt) {
  const std::string named =
      "store: passed over a record file that cannot be read: " + root_ / "reminders/r2.json" +
      ": Permission denied (os error 13)\n";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ids_of(stores().reminders().list_all().value()), std::vector<std::string>{"r1"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), named);

  // A task moved to another project takes its readable reminders along; deleting a project
  // removes them; the unreadable one stays where it is.
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(stores().reminders().rehome_context("t1", "p2"));
  EXPECT_EQ(stores().reminders().get_by_id("r1").value().project_id, "p2");
  ASSERT_TRUE(stores().reminders().delete_by_project("p2"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), named + named);
  EXPECT_FALSE(exists(root_ / "reminders/r1.json"));
  EXPECT_TRUE(exists(root_ / "reminders/r2.json"));

  // Read by its id, it reports why it was left out.
  EXPECT_EQ(stores().reminders().get_by_id("r2").error(),
            StoreError::io(root_ / "reminders/r2.json", file::OsError::from_code(EACCES)));
}

}  // namespace
}  // namespace tessel::store
