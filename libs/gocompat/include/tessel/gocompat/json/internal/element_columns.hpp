// The element columns of a list and which of its occurrences count: how a list that a document
// gives more than once is read position by position.
#pragma once

#include <cstddef>
#include <span>

#include "tessel/gocompat/json/internal/history.hpp"
#include "tessel/gocompat/json/internal/inline_vector.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json::internal {

// The element columns of a list, position by position: column i holds element i of every array
// occurrence long enough to have one, in document order. An array is dropped once the positions
// pass its end, so walking all the columns costs time in proportion to the elements read, however
// many occurrences the list has.
class ElementColumns {
 public:
  explicit ElementColumns(std::span<const Raw> occurrences) {
    for (const Raw& occurrence : occurrences) {
      if (occurrence.kind() == RawKind::Array && occurrence.size() > 0) {
        arrays_.push_back(occurrence);
      }
    }
  }

  // Returns the elements at the next position as one history, valid until the next call.
  History next() {
    column_.clear();
    std::size_t kept = 0;
    for (std::size_t a = 0; a < arrays_.size(); ++a) {
      Raw array = arrays_[a];
      if (array.size() <= position_) continue;
      column_.push_back(array.element(position_));
      arrays_[kept++] = array;
    }
    arrays_.truncate(kept);
    ++position_;
    return History(column_.span());
  }

 private:
  InlineVector<Raw, 4> arrays_;
  InlineVector<Raw, 4> column_;
  std::size_t position_ = 0;
};

// Returns the number of positions of the list read from `arrays` in the checking pass: every
// element of every occurrence is examined, nothing is reset.
[[nodiscard]] std::size_t longest_array(std::span<const Raw> arrays);

// The occurrences that count in the building pass (after the last null or empty array, which
// start the list afresh) and the length of the list (that of the last occurrence).
struct ListOccurrences {
  std::span<const Raw> arrays;
  std::size_t length;
};
// Returns the occurrences of a list that count in the building pass, and the list's length.
[[nodiscard]] ListOccurrences counted_list_occurrences(History history);

}  // namespace tessel::gocompat::json::internal
