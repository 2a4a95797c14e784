/*
 * Removes one record file durably, turning the absence of that file into NotFound and keeping the
 * path and cause of other failures, and writes the notice for record files that a reader skips.
 */
#include "tessel/store/records.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "tessel/file/durable_remove.hpp"

namespace tessel::store::records {

void detail::pass_over(const StoreError& error) {
  // A record that is simply absent is no news, so it is passed over without a notice.
  if (error.is<StoreError::NotFound>()) return;
  fmt::print(stderr, "store: passed over a record file that cannot be read: {}\n", error.display());
}

std::expected<void, StoreError> delete_strict(file::FileSystem& file_system,
                                              std::string_view path) {
  auto removed = file::remove_durably(file_system, path);
  if (removed) return {};
  // The path is compared too: a not-found error about another path stays a file error.
  if (removed.error().path == path && removed.error().source.is_not_found()) {
    return std::unexpected(StoreError::not_found());
  }
  return std::unexpected(StoreError(std::move(removed).error()));
}

std::expected<void, StoreError> remove_swallowing(file::FileSystem& file_system,
                                                  std::string_view path) {
  return delete_strict(file_system, path);
}

}  // namespace tessel::store::records
