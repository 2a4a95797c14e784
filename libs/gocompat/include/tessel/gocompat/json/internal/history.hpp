// The input of every reader: all the values a document gives for one target, in document order.
// The earlier generation decoded a key that occurs twice into the same field twice; reading each
// target once from the list of all its occurrences reproduces the outcome of that without
// mutating a value repeatedly. A History borrows the scanned tree and the list it views.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json::internal {

class History {
 public:
  explicit History(std::span<const Raw> occurrences) : occurrences_(occurrences) {}

  std::span<const Raw> occurrences() const { return occurrences_; }
  [[nodiscard]] bool empty() const { return occurrences_.empty(); }

  // The last occurrence whose kind is not null, or none.
  [[nodiscard]] std::optional<Raw> last_non_null() const {
    for (std::size_t i = occurrences_.size(); i > 0; --i) {
      if (!occurrences_[i - 1].is_null()) return occurrences_[i - 1];
    }
    return std::nullopt;
  }

  // Whether some occurrence is not null.
  [[nodiscard]] bool has_non_null() const { return last_non_null().has_value(); }

  // The occurrences after the last null one: all when none is null, none when the last is null.
  History after_last_null() const {
    std::size_t start = occurrences_.size();
    while (start > 0 && !occurrences_[start - 1].is_null()) --start;
    return History(occurrences_.subspan(start));
  }

  // Ok when every non-null occurrence has `kind`; otherwise the type error naming `target` and
  // the kind of the first occurrence, in document order, that has not.
  [[nodiscard]] std::expected<void, Error> expect(RawKind kind, std::string_view target) const {
    for (const Raw& occurrence : occurrences_) {
      RawKind found = occurrence.kind();
      if (found != kind && found != RawKind::Null) {
        return std::unexpected(Error::type(target, kind_name(found)));
      }
    }
    return {};
  }

 private:
  std::span<const Raw> occurrences_;
};

}  // namespace tessel::gocompat::json::internal
