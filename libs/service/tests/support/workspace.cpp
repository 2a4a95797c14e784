/*
 * Opens the real stores and builds the services on the same clock, ids and file system, so a test
 * steers both together.
 */
#include "support/workspace.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tessel/store/stores.hpp"

namespace tessel::service::testing {

// The number is written in hexadecimal: 10 ends in "00a", not "010".
std::string nth_id(int n) { return fmt::format("00000000-0000-4000-8000-{:012x}", n); }

Workspace::Workspace(file::FileSystem& file_system)
    : repositories(store::Stores::open(folder.path(), clock, ids, file_system).value()),
      services(repositories, file_system, clock, ids) {}

void Workspace::add_project(std::string id) const {
  domain::Project project;
  project.id = std::move(id);
  // Copies from `project.id`, because `id` was moved from above.
  project.name = project.id;
  ASSERT_TRUE(repositories->projects().create(std::move(project)));
}

std::string Workspace::file(const std::string& relative) const {
  return read_file_or_missing(folder / relative);
}

}  // namespace tessel::service::testing
