/*
 * Hands the bytes of a RawJson to the compacting code, either into a fresh string or into a write
 * already under way.
 */
#include "tessel/gocompat/json/raw_json.hpp"

namespace tessel::gocompat::json {

std::expected<std::string, Error> RawJson::compact() const {
  std::string output;
  WriteResult result = compact_raw(bytes(), output);
  if (!result) return std::unexpected(std::move(result).error());
  return output;
}

WriteResult ValueWriter<RawJson>::write(Compact& compact, const RawJson& value) {
  // Without this thread's in_gocompat flag the write fails before the writer is touched.
  if (!in_gocompat()) return std::unexpected(Error::custom("RawJson is written only by gocompat"));
  return compact.write_raw(value.bytes());
}

}  // namespace tessel::gocompat::json
