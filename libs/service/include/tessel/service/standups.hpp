// StandupService, the daily notes of a project: at most one per project and day, for any day from
// 1000-01-01 up to today by the clock's own calendar. Their content trees are kept by the node
// service.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tessel/domain/day.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class StandupService {
 public:
  explicit StandupService(const Services& services) : services_(services) {}

  // Returns the project's standups, newest day first, each with an empty node list.
  [[nodiscard]] std::expected<std::vector<domain::Standup>, ServiceError> list(
      std::string_view project_id) const;
  // Returns the project's standup of `day`; the store's "not found" when it has none. Refuses an
  // empty project with "a standup belongs to a project".
  [[nodiscard]] std::expected<domain::Standup, ServiceError> day(std::string_view project_id,
                                                                 const domain::Day& day) const;
  // Creates the project's standup of `day`; "already exists" when the project has one, "not
  // found" when the project does not exist.
  [[nodiscard]] std::expected<domain::Standup, ServiceError> create(std::string_view project_id,
                                                                    const domain::Day& day) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
