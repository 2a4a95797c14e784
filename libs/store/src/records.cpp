#include "tessel/store/records.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace tessel::store::records {

void detail::pass_over(const StoreError& error) {
  if (error.is<StoreError::NotFound>()) return;
  fmt::print(stderr, "store: passed over a record file that cannot be read: {}\n", error.display());
}

std::expected<void, StoreError> delete_strict(file::FileSystem& file_system,
                                              std::string_view path) {
  auto removed = fs::remove_file(file_system, path);
  if (removed) return {};
  if (removed.error().is_not_found()) return std::unexpected(StoreError::not_found());
  return std::unexpected(StoreError::io(path, removed.error()));
}

std::expected<void, StoreError> remove_swallowing(file::FileSystem& file_system,
                                                  std::string_view path) {
  return delete_strict(file_system, path);
}

}  // namespace tessel::store::records
