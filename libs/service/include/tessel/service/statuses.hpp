// StatusService, the user-defined task statuses, global to the workspace. Deleting a status
// removes it from every task that has it.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tessel/domain/status.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class StatusService {
 public:
  explicit StatusService(const Services& services) : services_(services) {}

  // Returns every status by name, then id.
  [[nodiscard]] std::expected<std::vector<domain::Status>, ServiceError> list() const;
  // Creates a status with the trimmed name; refuses an empty one with "name cannot be empty".
  [[nodiscard]] std::expected<domain::Status, ServiceError> create(std::string_view name) const;
  [[nodiscard]] std::expected<void, ServiceError> rename(std::string_view id,
                                                         std::string_view name) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
