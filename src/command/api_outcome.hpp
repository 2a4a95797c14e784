// The step every operation module takes at its end: workspace records become the transfer records
// the page receives, lists element by element in the order given, and a failure of the work passes
// on as the CommandError it converts into (an outcome whose records need no conversion is returned
// as it stands).
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "command/command_error.hpp"

namespace tessel {

// Returns the transfer record of the record that `outcome` holds, or its error.
template <typename Dto, typename Record, typename Error>
[[nodiscard]] std::expected<Dto, CommandError> as_dto(std::expected<Record, Error> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome).error());
  return Dto::from(std::move(*outcome));
}

// Returns the transfer records of the records that `outcome` holds, or its error.
template <typename Dto, typename Record, typename Error>
[[nodiscard]] std::expected<std::vector<Dto>, CommandError> as_dtos(
    std::expected<std::vector<Record>, Error> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome).error());
  std::vector<Dto> dtos;
  dtos.reserve(outcome->size());
  for (Record& record : *outcome) dtos.push_back(Dto::from(std::move(record)));
  return dtos;
}

// Returns `outcome` of a component that tells its failures as text alone (the backup catalogue,
// the migration run), a failure becoming the refusal with that text unchanged.
template <typename T>
[[nodiscard]] std::expected<T, CommandError> as_refusal(std::expected<T, std::string> outcome) {
  if (!outcome) return std::unexpected(CommandError::refused(std::move(outcome).error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*outcome);
  }
}

}  // namespace tessel
