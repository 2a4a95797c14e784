/*
 * Checks the store accessors and the checklist update at the level of the repositories, without a
 * service in between. Results are checked through the returned values and through the bytes of the
 * task file, which would show a needless write.
 */
#include <gtest/gtest.h>

#include "support/workspace.hpp"

namespace tessel::service {
namespace {

using testing::Workspace;

TEST(Repositories, EachAccessorGivesTheSameStoreEveryTime) {
  Workspace workspace;
  const store::Repositories& repositories = *workspace.repositories;
  EXPECT_EQ(&repositories.tasks(), &repositories.tasks());
  EXPECT_EQ(&repositories.deadlines(), &repositories.deadlines());
  domain::Task task;
  task.title = "Seen";
  const domain::Task made = repositories.tasks().create(task).value();
  EXPECT_EQ(repositories.tasks().get_by_id(made.id)->title, "Seen");
}

TEST(Repositories, AChecklistEditRunsOnlyOnAStoredTaskAndWritesOnlyOnSuccess) {
  Workspace workspace;
  const store::TaskRepository& tasks = workspace.repositories->tasks();
  bool ran = false;
  const auto edit = [&ran](store::Checklist checklist) -> store::StoreResult<store::Checklist> {
    ran = true;
    return checklist;
  };
  // The id is looked up before the callback is called, so `edit` must not have run and `ran` stays
  // false.
  EXPECT_EQ(tasks.update_checklist("missing", edit),
            std::unexpected(store::StoreError::not_found()));
  EXPECT_FALSE(ran);

  const domain::Task made = tasks.create(domain::Task{}).value();
  const std::string before = workspace.file("tasks/" + made.id + ".json");
  // With the clock moved on, a write that stamped a new time would change the bytes compared
  // below.
  workspace.clock->set(testing::at(1'900'000'000));
  const auto refused =
      tasks.update_checklist(made.id, [](store::Checklist) -> store::StoreResult<store::Checklist> {
        return std::unexpected(store::StoreError::already_exists());
      });
  EXPECT_EQ(refused, std::unexpected(store::StoreError::already_exists()));
  EXPECT_EQ(workspace.file("tasks/" + made.id + ".json"), before);
  // An empty list of positions counts as success and leaves the stored task alone.
  EXPECT_TRUE(tasks.set_positions({}));
  EXPECT_EQ(workspace.file("tasks/" + made.id + ".json"), before);
}

}  // namespace
}  // namespace tessel::service
