/*
 * Measures array lengths across the occurrences of one value: the longest among them all, or the
 * run of non-empty arrays that ends the history.
 */
#include "tessel/gocompat/json/internal/element_columns.hpp"

#include <algorithm>

namespace tessel::gocompat::json::internal {

std::size_t longest_array(std::span<const Raw> arrays) {
  std::size_t longest = 0;
  for (const Raw& array : arrays) {
    if (array.kind() == RawKind::Array) longest = std::max(longest, array.size());
  }
  return longest;
}

ListOccurrences counted_list_occurrences(History history) {
  std::span<const Raw> occurrences = history.occurrences();
  std::size_t start = 0;
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const Raw& occurrence = occurrences[i];
    // Each empty array or non-array moves the start past itself, so array sizes 3, 0, 2, 4 leave
    // the last two and a count of 4, the last one's size.
    if (occurrence.kind() != RawKind::Array || occurrence.size() == 0) start = i + 1;
  }
  std::span<const Raw> arrays = occurrences.subspan(start);
  return ListOccurrences{arrays, arrays.empty() ? 0 : arrays.back().size()};
}

}  // namespace tessel::gocompat::json::internal
