// Multi-record task operations stop at their first failure and keep what they wrote before it.
// The failure is injected by a disk that refuses to write one chosen task's file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/task_fixture.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"

namespace tessel::service {
namespace {

using testing::error_text;
using testing::TaskServiceTest;

// The disk under the fixture's stores, made before them.
struct FaultyDisk {
  file::testing::FaultyFileSystem faulty;
};

class TaskFailures : private FaultyDisk, public TaskServiceTest {
 protected:
  TaskFailures() : TaskServiceTest(faulty) {}

  // Returns the task service, with every later write of `refused` failing as a failing drive
  // does.
  TaskService refusing(const domain::Task& refused) {
    faulty.inject({.step = file::testing::Step::kRename,
                   .code = EIO,
                   .path = file_path(refused),
                   .every = true});
    return service();
  }

  std::string file_path(const domain::Task& task) const {
    return workspace.folder / ("tasks/" + task.id + ".json");
  }

  // Returns the error text of a failed write of `refused`.
  std::string failure(const domain::Task& refused) const {
    return store::StoreError::io(file_path(refused), file::OsError::from_code(EIO)).display();
  }
};

TEST_F(TaskFailures, ClearingStopsAtTheFirstFailedWrite) {
  const domain::Task first = create("p1");
  const domain::Task refused = create("p1");
  const domain::Task third = create("p1");
  for (const auto& task : {first, refused, third}) ASSERT_TRUE(service().set_status(task.id, "s"));

  EXPECT_EQ(error_text(refusing(refused).clear_status_reference("s")), failure(refused));
  EXPECT_EQ(stored(first.id).status_id, std::nullopt);
  EXPECT_EQ(stored(refused.id).status_id, "s");
  EXPECT_EQ(stored(third.id).status_id, "s");
}

TEST_F(TaskFailures, ADeleteStandsWhenTheBlockerCleanupFails) {
  const domain::Task gone = create("p1");
  domain::Task refused = create("p1");
  refused.depends_on = {gone.id};
  ASSERT_TRUE(tasks().update(refused));
  EXPECT_EQ(error_text(refusing(refused).delete_(gone.id)), failure(refused));
  EXPECT_EQ(file_of(gone), "<missing>");
  EXPECT_EQ(stored(refused.id).depends_on, std::vector<std::string>{gone.id});
}

TEST_F(TaskFailures, AFailedRenumberingKeepsWhatItWrote) {
  const domain::Task a = create("p1");
  const domain::Task b = create("p1");
  const domain::Task moving = create("p1");
  ASSERT_TRUE(tasks().set_positions(
      std::vector<store::TaskPosition>{{a.id, 1.0}, {b.id, 1.0000005}, {moving.id, 9.0}}));
  // The renumbering writes from the last task to the first: the moving task, then b (refused).
  EXPECT_EQ(error_text(refusing(b).move_task(moving.id, a.id, b.id)), failure(b));
  EXPECT_EQ(stored(moving.id).position, 9.0 + 3072);
  EXPECT_EQ(stored(b.id).position, 1.0000005);
  EXPECT_EQ(stored(a.id).position, 1.0);
}

}  // namespace
}  // namespace tessel::service
