/*
 * Gates the bytes of a record by total size and by JSON nesting depth, reporting either excess as
 * an encode error that names the target.
 */
#include "tessel/store/record_file.hpp"

#include <fmt/format.h>

#include "tessel/gocompat/json/nesting.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::store::fs {

std::expected<void, StoreError> check_readable(std::string_view target, std::string_view bytes) {
  // Size is checked first, so an oversized text is never scanned for nesting; a record of exactly
  // the limit passes.
  if (bytes.size() > kMaxRecordFileBytes) {
    return std::unexpected(StoreError::encode(
        target,
        gocompat::json::Error::custom(fmt::format(
            "the record is larger than a record file may be ({} bytes)", kMaxRecordFileBytes))));
  }
  if (gocompat::json::nesting_depth(bytes) > gocompat::json::kMaxNesting) {
    return std::unexpected(StoreError::encode(target, gocompat::json::Error::too_deep()));
  }
  return {};
}

}  // namespace tessel::store::fs
