// The step every operation module takes at its end: workspace records become the transfer records
// the page receives, lists element by element in the order given, and a failure of the work passes
// on as the CommandError it converts into (an outcome whose records need no conversion is returned
// as it stands).
#pragma once

#include <expected>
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

}  // namespace tessel
