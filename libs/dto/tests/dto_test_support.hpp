// Shared pieces of the transfer-record tests: reading the stored-record fixtures of the domain
// tests and this library's expected answers, writing a record as the page receives it, and times.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/time/time.hpp"

namespace tessel::dto::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Returns a file of this library's test data folder (empty when missing).
inline std::string read_data(std::string_view name) {
  return read_file(std::string(TESSEL_TEST_DATA_DIR) + "/" + std::string(name));
}

// Returns the stored record of a fixture file of the domain tests, which hold one full and one
// sparse file per record kind.
template <typename Record>
Record read_stored(std::string_view name) {
  const std::string bytes = read_file(std::string(TESSEL_TEST_DATA_DIR) +
                                      "/../../../domain/tests/data/" + std::string(name));
  auto record = gocompat::json::from_slice<Record>(bytes);
  if (!record) {
    ADD_FAILURE() << name << ": " << record.error().display();
    return Record{};
  }
  return std::move(*record);
}

// Returns the answer text of `value`, or "error: " and the writer's message.
template <typename T>
std::string page_json(const T& value) {
  auto text = gocompat::json::to_vec_plain_compact(value);
  return text ? std::move(*text) : "error: " + text.error().display();
}

inline time::GoTime time_of(std::string_view text) {
  return time::GoTime::parse_rfc3339(text).value_or(time::GoTime{});
}

}  // namespace tessel::dto::testing
