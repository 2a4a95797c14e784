#include "tessel/service/deadlines.hpp"

#include <utility>

#include "tessel/base/expected.hpp"

namespace tessel::service {

std::expected<std::string, ServiceError> DeadlineService::deadline_project(
    std::string_view id) const {
  TESSEL_TRY(domain::Deadline deadline, services_.repositories().deadlines().get_by_id(id));
  return std::move(deadline.project_id);
}

}  // namespace tessel::service
