#include "tessel/store/records.hpp"

namespace tessel::store::records {

std::expected<void, StoreError> delete_strict(std::string_view path) {
  auto removed = fs::remove_file(path);
  if (removed) return {};
  if (removed.error().is_not_found()) return std::unexpected(StoreError::not_found());
  return std::unexpected(StoreError::io(path, removed.error()));
}

std::expected<void, StoreError> remove_swallowing(std::string_view path) {
  return delete_strict(path);
}

}  // namespace tessel::store::records
