// ProjectService: projects, the sections they show, their deadline and image, and the order in
// which a project is deleted (its tasks detached first, then its folder, reminders and groups).
// Each read-change-write of one project holds that project's record key from the read to the
// write, so concurrent changes of one project do not overwrite each other.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/project.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class ProjectService {
 public:
  // The record-key kind of projects (see Services::lock_record).
  static constexpr std::string_view kLockKind = "project";
  // The largest project image, in bytes (5 MB).
  static constexpr std::size_t kMaxImageBytes = 5'242'880;

  explicit ProjectService(const Services& services) : services_(services) {}

  // Returns every project, oldest first, each with an empty node list.
  [[nodiscard]] std::expected<std::vector<domain::Project>, ServiceError> list() const;
  // Creates a project with the trimmed name and the section "wiki"; refuses an empty name with
  // "project name cannot be empty".
  [[nodiscard]] std::expected<domain::Project, ServiceError> create(std::string_view name) const;
  [[nodiscard]] std::expected<void, ServiceError> rename(std::string_view id,
                                                         std::string_view name) const;
  // Stores the known section words among `words`, each once, in the fixed section order (an
  // empty list stays a present, empty list); returns the project as stored.
  [[nodiscard]] std::expected<domain::Project, ServiceError> set_sections(
      std::string_view id, std::span<const std::string> words) const;
  // Sets the project's deadline (not looked up), or removes it for none.
  [[nodiscard]] std::expected<void, ServiceError> set_deadline(
      std::string_view id, const std::optional<std::string>& deadline_id) const;
  // Removes the project's deadline when it is `deadline_id` (a deadline being deleted); a project
  // that is not there, or that names another deadline, is left as it is.
  [[nodiscard]] std::expected<void, ServiceError> forget_deadline(
      std::string_view id, std::string_view deadline_id) const;
  // Makes the file at `path` (at most 5 MB) the project's image, as a data URL whose media type
  // comes from the file's extension; returns the project as stored.
  [[nodiscard]] std::expected<domain::Project, ServiceError> set_image_from_file(
      std::string_view id, std::string_view path) const;
  [[nodiscard]] std::expected<void, ServiceError> clear_image(std::string_view id) const;
  // Deletes the project: refuses an unknown id before anything changes, then detaches its tasks,
  // removes its folder, its reminders and its task groups, stopping at the first failure.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
