// Reading fixture files and running records through the codec in the domain tests.
#pragma once

#include <expected>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::domain::testing {

// Returns the bytes of the fixture file `name` in the test data folder (empty when missing).
inline std::string read_fixture(std::string_view name) {
  std::ifstream file(std::string(TESSEL_TEST_DATA_DIR) + "/" + std::string(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Returns the record `bytes` hold, or the codec's error text.
template <typename Record>
std::expected<Record, std::string> read_record(std::string_view bytes) {
  auto record = gocompat::json::from_slice<Record>(bytes);
  if (!record) return std::unexpected(record.error().display());
  return std::move(*record);
}

// Returns the stored form of `record`, or the codec's error text.
template <typename Record>
std::expected<std::string, std::string> write_record(const Record& record) {
  auto bytes = gocompat::json::to_vec_indent(record);
  if (!bytes) return std::unexpected(bytes.error().display());
  return std::move(*bytes);
}

// Returns the stored form of the record `bytes` hold after one read, or the first error text.
template <typename Record>
std::expected<std::string, std::string> rewrite(std::string_view bytes) {
  auto record = read_record<Record>(bytes);
  if (!record) return std::unexpected(record.error());
  return write_record(*record);
}

}  // namespace tessel::domain::testing
