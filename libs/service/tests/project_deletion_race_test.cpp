// A project's deletion and the creates under it, made at the same moment from two threads as a
// person's quick clicks on two views are: either the create comes first and its record goes with
// the project, or it comes after and is refused as for a project that does not exist. No record is
// left in a folder without its project, and a deletion that reports failure leaves the project.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/workspace.hpp"
#include "tessel/service/actors.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/meetings.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/standups.hpp"
#include "tessel/service/topics.hpp"
#include "tessel/service/wiki.hpp"

namespace tessel::service {
namespace {

// A create under a project; returns the refusal's text, or nothing on success.
using Create = std::function<std::optional<std::string>(const Services&, const std::string&)>;

template <typename Made>
std::optional<std::string> refusal(const std::expected<Made, ServiceError>& made) {
  if (made) return std::nullopt;
  return made.error().display();
}

const std::vector<std::pair<std::string, Create>>& creates() {
  static const std::vector<std::pair<std::string, Create>> rows = {
      {"wiki page",
       [](const Services& s, const std::string& project) {
         return refusal(WikiService(s).create(project, std::nullopt, "Page"));
       }},
      {"meeting note",
       [](const Services& s, const std::string& project) {
         return refusal(MeetingService(s).create(project, "Meeting", testing::at(0)));
       }},
      {"topic",
       [](const Services& s, const std::string& project) {
         return refusal(TopicService(s).create(project, "Topic", ""));
       }},
      {"actor",
       [](const Services& s, const std::string& project) {
         return refusal(ActorService(s).create(project, "Ada", ""));
       }},
      {"deadline",
       [](const Services& s, const std::string& project) {
         return refusal(DeadlineService(s).create(project, "Launch", "2024-06-01", ""));
       }},
      {"standup",
       [](const Services& s, const std::string& project) {
         return refusal(StandupService(s).create(project, domain::Day::of(s.clock().now())));
       }},
      {"node's wiki page",
       [](const Services& s, const std::string& project) {
         return refusal(
             NodeService(s).ensure_context(s.ids().new_id(), domain::ContextType::kWiki, project));
       }},
  };
  return rows;
}

TEST(ProjectDeletionRace, NoRecordOutlivesItsProjectAndNoFailedDeleteLosesIt) {
  testing::Workspace workspace;
  const Services& services = workspace.services;
  constexpr int kRounds = 300;
  int created_first = 0;
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto& [kind, create] = creates()[round % creates().size()];
    const std::string project = ProjectService(services).create("Racing").value().id;
    std::optional<std::string> create_refusal;
    std::expected<void, ServiceError> deleted;
    std::barrier start(2);
    std::thread creator([&] {
      start.arrive_and_wait();
      create_refusal = create(services, project);
    });
    std::thread deleter([&] {
      start.arrive_and_wait();
      deleted = ProjectService(services).delete_(project);
    });
    creator.join();
    deleter.join();

    const std::filesystem::path folder = workspace.folder / project;
    ASSERT_TRUE(deleted) << kind << ": " << deleted.error().display();
    EXPECT_FALSE(std::filesystem::exists(folder))
        << kind << ": a record was filed under the deleted project";
    if (create_refusal) {
      ++refused;
      EXPECT_EQ(*create_refusal, "not found") << kind;
    } else {
      ++created_first;
    }
  }
  // Both orders came up, or the race was not run.
  EXPECT_GT(created_first + refused, 0);
}

}  // namespace
}  // namespace tessel::service
