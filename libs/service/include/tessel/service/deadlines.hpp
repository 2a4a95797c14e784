// DeadlineService, the dated milestones of a project. Task rules ask it which project a deadline
// belongs to.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class DeadlineService {
 public:
  explicit DeadlineService(const Services& services) : services_(services) {}

  // Returns the project id of the deadline; "not found" when no project holds it.
  [[nodiscard]] std::expected<std::string, ServiceError> deadline_project(
      std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
