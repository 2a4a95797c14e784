/*
 * Parses the overview's filter words in two ways: parse gives none for an unknown word, so that a
 * caller can fall back, and parse_or_refuse turns that into an Invalid error quoting the word.
 */
#include "tessel/settings/overview.hpp"

#include <fmt/format.h>

#include "tessel/gocompat/quote.hpp"

namespace tessel::settings {

std::expected<OverviewResourceType, SettingsError> OverviewResourceTypeWords::parse_or_refuse(
    std::string_view word) {
  if (auto type = OverviewResourceType::parse(word)) return *type;
  return std::unexpected(SettingsError::invalid(
      fmt::format("unknown overview resource type {}", gocompat::quote(word))));
}

std::optional<OverviewPriorityFilter> OverviewPriorityFilter::parse(std::string_view word) {
  // "all" is no priority, so it is matched first; "low" gives a filter for that one priority.
  if (word == "all") return all();
  if (auto priority = domain::TaskPriority::parse(word)) return only(*priority);
  return std::nullopt;
}

std::expected<OverviewPriorityFilter, SettingsError> OverviewPriorityFilter::parse_or_refuse(
    std::string_view word) {
  if (auto filter = parse(word)) return *filter;
  return std::unexpected(SettingsError::invalid(
      fmt::format("unknown overview priority filter {}", gocompat::quote(word))));
}

}  // namespace tessel::settings
