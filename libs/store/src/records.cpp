#include "tessel/store/records.hpp"

namespace tessel::store::records {

std::expected<void, StoreError> delete_strict(FileSystem& file_system, std::string_view path) {
  auto removed = fs::remove_file(file_system, path);
  if (removed) return {};
  if (removed.error().is_not_found()) return std::unexpected(StoreError::not_found());
  return std::unexpected(StoreError::io(path, removed.error()));
}

std::expected<void, StoreError> remove_swallowing(FileSystem& file_system, std::string_view path) {
  return delete_strict(file_system, path);
}

}  // namespace tessel::store::records
