// MeetingService, the meeting notes of a project. A note's content tree is kept by the node
// service; this service holds its title and date.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tessel/domain/meeting.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service {

using time::GoTime;

class MeetingService {
 public:
  // The record-key kind of meeting notes (see Services::lock_record).
  static constexpr std::string_view kLockKind = "meeting";

  explicit MeetingService(const Services& services) : services_(services) {}

  // Returns the project's notes, newest first, each with an empty node list.
  [[nodiscard]] std::expected<std::vector<domain::MeetingNote>, ServiceError> list_by_project(
      std::string_view project_id) const;
  [[nodiscard]] std::expected<domain::MeetingNote, ServiceError> get_by_id(
      std::string_view id) const;
  // Creates a note of `project_id` with the trimmed title; refuses an empty title with "title
  // cannot be empty" and a project that does not exist with "not found".
  [[nodiscard]] std::expected<domain::MeetingNote, ServiceError> create(std::string_view project_id,
                                                                        std::string_view title,
                                                                        const GoTime& date) const;
  // Sets the note's trimmed title and its date.
  [[nodiscard]] std::expected<void, ServiceError> update(std::string_view id,
                                                         std::string_view title,
                                                         const GoTime& date) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
