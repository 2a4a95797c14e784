/*
 * Lists, finds, creates and deletes the standups of a project. Creation passes its checks in turn,
 * the project id, the day and then the project itself, before anything is stored. Deletion goes
 * through a shared helper that is given the attachment ids embedded in the standup's nodes.
 */
#include "tessel/service/standups.hpp"

#include <utility>

#include "delete_releasing.hpp"
#include "existing_project.hpp"
#include "tessel/base/expected.hpp"

namespace tessel::service {
namespace {

std::expected<void, ServiceError> require_project(std::string_view project_id) {
  if (project_id.empty()) {
    return std::unexpected(ServiceError::invalid("a standup belongs to a project"));
  }
  return {};
}

}  // namespace

// Unlike `day` and `create`, this hands an empty project id on to the repository instead of
// refusing it.
std::expected<std::vector<domain::Standup>, ServiceError> StandupService::list(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::Standup> standups,
             services_.repositories().standups().list_by_project(project_id));
  return standups;
}

std::expected<domain::Standup, ServiceError> StandupService::day(std::string_view project_id,
                                                                 const domain::Day& day) const {
  TESSEL_TRY_VOID(require_project(project_id));
  TESSEL_TRY(domain::Standup standup,
             services_.repositories().standups().get_by_day(project_id, day));
  return standup;
}

std::expected<domain::Standup, ServiceError> StandupService::create(std::string_view project_id,
                                                                    const domain::Day& day) const {
  TESSEL_TRY_VOID(require_project(project_id));
  // Today comes from the injected clock, so the day rule follows that clock and not the system's.
  const domain::Day today = domain::Day::of(services_.clock().now());
  if (auto allowed = domain::check_standup_day(day, today); !allowed) {
    return std::unexpected(ServiceError::invalid(allowed.error().text()));
  }
  // The hold is a named local so that it lasts until the function returns and spans the create
  // below. As a temporary it would end before the standup is stored.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  domain::Standup standup;
  standup.project_id = std::string(project_id);
  standup.day = day;
  TESSEL_TRY(domain::Standup stored,
             services_.repositories().standups().create(std::move(standup)));
  return stored;
}

std::expected<void, ServiceError> StandupService::delete_(std::string_view id) const {
  const store::StandupRepository& standups = services_.repositories().standups();
  // The page records the references of a standup's content itself, for every node.
  return delete_releasing(
      services_, domain::ContextType::kStandup, id,
      [&] {
        auto standup = standups.get_by_id(id);
        // A standup that cannot be read yields an empty list here, not an error.
        return standup ? attachments::embedded_ids(standup->nodes) : std::vector<std::string>{};
      },
      [&] { return standups.delete_(id); });
}

}  // namespace tessel::service
