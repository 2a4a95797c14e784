// The overview page's two filter word sets: which kind of record it shows, and which task
// priority ("all" for every priority). Words are matched whole and by exact bytes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "tessel/domain/closed.hpp"
#include "tessel/settings/error.hpp"

namespace tessel::settings {

struct OverviewResourceTypeWords {
  enum Value : std::uint8_t { kAll, kTopics, kTasks, kReminders, kDeadlines };
  static constexpr std::array<std::string_view, 5> kWords = {"all", "topics", "tasks", "reminders",
                                                             "deadlines"};

  // Returns the resource type named by `word`, or SettingsError::Invalid
  // "unknown overview resource type {}" with the word quoted.
  [[nodiscard]] static std::expected<domain::ClosedWordSet<OverviewResourceTypeWords>,
                                     SettingsError>
  parse_or_refuse(std::string_view word);
};

using OverviewResourceType = domain::ClosedWordSet<OverviewResourceTypeWords>;

// Every priority ("all"), or one task priority.
class OverviewPriorityFilter {
 public:
  static constexpr OverviewPriorityFilter all() { return OverviewPriorityFilter(std::nullopt); }
  static constexpr OverviewPriorityFilter only(domain::TaskPriority priority) {
    return OverviewPriorityFilter(priority);
  }

  // Returns the filter named by `word`: "all", or a priority word; none for any other word.
  [[nodiscard]] static std::optional<OverviewPriorityFilter> parse(std::string_view word);
  // Returns parse's filter, or SettingsError::Invalid "unknown overview priority filter {}" with
  // the word quoted.
  [[nodiscard]] static std::expected<OverviewPriorityFilter, SettingsError> parse_or_refuse(
      std::string_view word);

  // Returns the priority filtered on; none for every priority.
  constexpr std::optional<domain::TaskPriority> priority() const { return priority_; }
  // Returns the word stored for this filter: "all", or the priority's word.
  constexpr std::string_view word() const { return priority_ ? priority_->word() : "all"; }

  friend constexpr bool operator==(OverviewPriorityFilter, OverviewPriorityFilter) = default;

 private:
  constexpr explicit OverviewPriorityFilter(std::optional<domain::TaskPriority> priority)
      : priority_(priority) {}

  std::optional<domain::TaskPriority> priority_;
};

}  // namespace tessel::settings
