// DeadlineService, the dated milestones of a project. A date is given as text: an RFC 3339 time,
// kept with its offset, or a plain calendar day, taken as midnight UTC. Deleting a deadline
// removes it from every task tied to it and from its project when the project is tied to it; task
// rules ask it which project a deadline belongs to.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/deadline.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service {

using time::GoTime;

class DeadlineService {
 public:
  // The record-key kind of deadlines (see Services::lock_record).
  static constexpr std::string_view kLockKind = "deadline";

  explicit DeadlineService(const Services& services) : services_(services) {}

  // Returns the time a deadline's date text names, or Invalid with the day parser's message.
  [[nodiscard]] static std::expected<GoTime, ServiceError> read_date(std::string_view text);

  // Returns the project's deadlines, earliest first.
  [[nodiscard]] std::expected<std::vector<domain::Deadline>, ServiceError> list_by_project(
      std::string_view project_id) const;
  // Returns the deadlines of every project, earliest first.
  [[nodiscard]] std::expected<std::vector<domain::Deadline>, ServiceError> list_all() const;
  // Creates a deadline with the texts as given (nothing trimmed), not done; "not found" when the
  // project does not exist.
  [[nodiscard]] std::expected<domain::Deadline, ServiceError> create(
      std::string_view project_id, std::string_view name, std::string_view date_text,
      std::string_view description) const;
  // Replaces the deadline's name, date and description; an unknown id fails before the date is
  // read.
  [[nodiscard]] std::expected<domain::Deadline, ServiceError> update(
      std::string_view id, std::string_view name, std::string_view date_text,
      std::string_view description) const;
  [[nodiscard]] std::expected<domain::Deadline, ServiceError> set_done(std::string_view id,
                                                                       bool done) const;
  // Deletes the deadline, then clears it from the tasks and the project that name it.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;
  // Returns the project id of the deadline; "not found" when no project holds it.
  [[nodiscard]] std::expected<std::string, ServiceError> deadline_project(
      std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
