// The codec's reading entry point. The input is scanned once; then the target's reader runs over
// the scanned tree with the outcome of two passes: a checking pass, whose first error is the
// result, and a building pass that builds the value (de.hpp runs them as one where they would
// examine the same values). A syntax or nesting error comes before every reading error.
#pragma once

#include <expected>
#include <span>
#include <string_view>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/de.hpp"
#include "tessel/gocompat/json/record_reader.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {

// Returns the T that `input` holds, read as the earlier generation read it, or the first error.
template <Readable T>
[[nodiscard]] std::expected<T, Error> from_slice(std::string_view input) {
  TESSEL_TRY(RawTree tree, scan(input));
  Raw root = tree.root();
  internal::History history(std::span<const Raw>(&root, 1));
  T value{};
  TESSEL_TRY_VOID(check_and_read<T>(history, value));
  return value;
}

}  // namespace tessel::gocompat::json
