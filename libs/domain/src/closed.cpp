/*
 * Checks and parses stored priority words, and reduces a list of stored section words to the known
 * sections.
 */
#include "tessel/domain/closed.hpp"

#include <fmt/format.h>

#include "tessel/gocompat/quote.hpp"

namespace tessel::domain {

bool TaskPriorityWords::valid_stored(std::string_view word) {
  return TaskPriority::parse(word).has_value();
}

std::expected<TaskPriority, Refusal> TaskPriorityWords::parse_or_refuse(std::string_view word) {
  if (auto priority = TaskPriority::parse(word)) return *priority;
  return std::unexpected(Refusal(fmt::format("unknown priority {}", gocompat::quote(word))));
}

std::vector<ProjectSection> normalise_sections(std::span<const Closed<ProjectSection>> words) {
  // One flag per section, indexed by member value, so the values must run from 0 to the word count
  // less one.
  std::array<bool, ProjectSection::kWords.size()> seen{};
  for (const auto& word : words) {
    if (auto section = word.kind()) seen[section->value()] = true;
  }
  // Index order replaces input order: standups, wiki, bogus, wiki gives wiki, standups.
  std::vector<ProjectSection> sections;
  for (std::size_t index = 0; index < seen.size(); ++index) {
    if (seen[index]) sections.emplace_back(static_cast<ProjectSection::Value>(index));
  }
  return sections;
}

}  // namespace tessel::domain
