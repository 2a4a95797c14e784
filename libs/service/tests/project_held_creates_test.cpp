// Records kept in a project's folder are created only under a project that exists. A create under
// any other name of the data folder (a backup folder, a global record folder, a file) is refused
// with "not found" and writes nothing, so no record ends up where no listing, backup or purge
// sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/task_fixture.hpp"
#include "support/workspace.hpp"
#include "tessel/domain/day.hpp"
#include "tessel/service/actors.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/meetings.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/service/standups.hpp"
#include "tessel/service/topics.hpp"
#include "tessel/service/wiki.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using testing::error_text;

// Returns the entries under `folder`, at every depth, as paths relative to it.
std::vector<std::string> tree_of(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ProjectHeldCreates, AreRefusedUnlessTheProjectExists) {
  testing::Workspace workspace;
  const Services& services = workspace.services;
  testing::write_file(workspace.folder / "settings.json", "{}");
  std::filesystem::create_directories(workspace.folder / "_backup");
  const std::vector<std::string> before = tree_of(workspace.folder.path());

  using Create = std::function<std::expected<void, ServiceError>(std::string_view project)>;
  const auto discard = [](auto result) -> std::expected<void, ServiceError> {
    if (!result) return std::unexpected(std::move(result).error());
    return {};
  };
  const std::vector<std::pair<std::string, Create>> creates = {
      {"wiki page",
       [&](auto project) { return discard(WikiService(services).create(project, {}, "Page")); }},
      {"meeting note",
       [&](auto project) {
         return discard(MeetingService(services).create(project, "Notes", testing::at(1)));
       }},
      {"actor",
       [&](auto project) { return discard(ActorService(services).create(project, "Ada", "")); }},
      {"standup",
       [&](auto project) {
         return discard(
             StandupService(services).create(project, domain::Day::of(testing::at(1'700'000'000))));
       }},
      {"deadline",
       [&](auto project) {
         return discard(DeadlineService(services).create(project, "Launch", "2025-03-01", ""));
       }},
      {"topic",
       [&](auto project) { return discard(TopicService(services).create(project, "Plan", "")); }},
      {"wiki context",
       [&](auto project) {
         return NodeService(services).ensure_context("page", ContextType::kWiki, project);
       }},
      {"meeting context",
       [&](auto project) {
         return NodeService(services).ensure_context("note", ContextType::kMeeting, project);
       }},
  };
  for (const auto& [kind, create] : creates) {
    for (std::string_view project : {"_backup", "tasks", "settings.json", "missing"}) {
      EXPECT_EQ(error_text(create(project)), "not found") << kind << " in " << project;
    }
    EXPECT_EQ(error_text(create("../outside")), "invalid id \"../outside\"") << kind;
  }
  EXPECT_EQ(tree_of(workspace.folder.path()), before);

  workspace.add_project("p1");
  for (const auto& [kind, create] : creates) {
    EXPECT_TRUE(create("p1")) << kind;
  }
}

}  // namespace
}  // namespace tessel::service
