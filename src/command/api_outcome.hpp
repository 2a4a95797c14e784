// The step every operation module takes at its end: a failure of the work becomes the one text the
// command rejects with (the error's display text, through `message`), and workspace records
// become the transfer records the page receives, lists element by element in the order given.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "message.hpp"

namespace tessel {

// Returns `outcome` with its error turned into the error's display text.
template <typename T, typename Error>
[[nodiscard]] std::expected<T, std::string> or_message(std::expected<T, Error> outcome) {
  if (!outcome) return std::unexpected(message(std::move(outcome).error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*outcome);
  }
}

// Returns the transfer record of the record that `outcome` holds, or its error's text.
template <typename Dto, typename Record, typename Error>
[[nodiscard]] std::expected<Dto, std::string> as_dto(std::expected<Record, Error> outcome) {
  if (!outcome) return std::unexpected(message(std::move(outcome).error()));
  return Dto::from(std::move(*outcome));
}

// Returns the transfer records of the records that `outcome` holds, or its error's text.
template <typename Dto, typename Record, typename Error>
[[nodiscard]] std::expected<std::vector<Dto>, std::string> as_dtos(
    std::expected<std::vector<Record>, Error> outcome) {
  if (!outcome) return std::unexpected(message(std::move(outcome).error()));
  std::vector<Dto> dtos;
  dtos.reserve(outcome->size());
  for (Record& record : *outcome) dtos.push_back(Dto::from(std::move(record)));
  return dtos;
}

}  // namespace tessel
