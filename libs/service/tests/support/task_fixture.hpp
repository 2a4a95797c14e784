// The fixture of the task service tests: a workspace with its task service, and helpers that make
// and read tasks and groups through the real stores.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/workspace.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service::testing {

// Returns "succeeded", or the failure's display text.
std::string error_text(const auto& result) {
  return result ? "succeeded" : result.error().display();
}

class TaskServiceTest : public ::testing::Test {
 protected:
  // The stores work over `file_system`, the real one unless a test injects failures.
  explicit TaskServiceTest(file::FileSystem& file_system = file::posix_file_system())
      : workspace(file_system) {}

  TaskService service() const { return TaskService(workspace.services); }
  const store::TaskRepository& tasks() const { return workspace.repositories->tasks(); }

  domain::Task create(std::string_view project_id, std::string_view title = "Task") {
    return service().create(project_id, title, false).value();
  }
  domain::Task stored(const std::string& id) const { return tasks().get_by_id(id).value(); }
  std::string file_of(const domain::Task& task) const {
    return workspace.file("tasks/" + task.id + ".json");
  }
  domain::TaskGroup group(std::string project_id, std::string name) {
    return workspace.repositories->task_groups()
        .create({.id = {}, .project_id = std::move(project_id), .name = std::move(name)})
        .value();
  }

  domain::Deadline deadline(std::string project_id) {
    domain::Deadline made;
    made.project_id = std::move(project_id);
    return workspace.repositories->deadlines().create(std::move(made)).value();
  }

  Workspace workspace;
};

}  // namespace tessel::service::testing
