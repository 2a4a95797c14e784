// The read-change-write of one stored record, serialised per record: the record's key is held
// (Services::lock_record) from the read to the write, so a change made by another command in
// between cannot be overwritten.
#pragma once

#include <expected>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

// Reads the record `id` of `kind` from `repository`, lets `change` alter it and writes it back
// with the repository's update; returns the record as stored. `change` returns nothing, or a
// result whose failure ends the edit before anything is written.
template <typename Repository, typename Change>
auto edit_record(const Services& services, std::string_view kind, const Repository& repository,
                 std::string_view id, Change&& change)
    -> std::expected<std::remove_cvref_t<decltype(*repository.get_by_id(id))>, ServiceError> {
  const auto guard = services.lock_record(kind, id);
  TESSEL_TRY(auto record, repository.get_by_id(id));
  if constexpr (std::is_void_v<decltype(change(record))>) {
    change(record);
  } else {
    TESSEL_TRY_VOID(change(record));
  }
  TESSEL_TRY(auto stored, repository.update(std::move(record)));
  return stored;
}

}  // namespace tessel::service
