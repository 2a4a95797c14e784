// ActorService, the people of a project: a name, a last name and free-form attributes, which are
// always present (an empty map at least).
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessel/domain/actor.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class ActorService {
 public:
  // The record-key kind of actors (see Services::lock_record).
  static constexpr std::string_view kLockKind = "actor";

  explicit ActorService(const Services& services) : services_(services) {}

  // Returns the project's actors by name, then id.
  [[nodiscard]] std::expected<std::vector<domain::Actor>, ServiceError> list_by_project(
      std::string_view project_id) const;
  [[nodiscard]] std::expected<domain::Actor, ServiceError> get_by_id(std::string_view id) const;
  // Creates an actor of `project_id` with the trimmed names and no attributes; refuses an empty
  // name with "name cannot be empty" (the last name may be empty) and a project that does not
  // exist with "not found".
  [[nodiscard]] std::expected<domain::Actor, ServiceError> create(std::string_view project_id,
                                                                  std::string_view name,
                                                                  std::string_view last_name) const;
  // Sets the trimmed names and the attributes: the given map, or an empty one for none.
  [[nodiscard]] std::expected<void, ServiceError> update(
      std::string_view id, std::string_view name, std::string_view last_name,
      std::optional<domain::AttributeMap> attributes) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
