#include "tessel/gocompat/json/internal/key_match.hpp"

namespace tessel::gocompat::json::internal {
namespace {

// Byte equality for short keys, without a library call per candidate.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  FoldedBytes bytes(text);
  while (!bytes.done()) out.push_back(bytes.next());
  return out;
}

std::optional<std::size_t> match_field(std::span<const std::string_view> declared,
                                       std::string_view key, std::size_t hint) {
  // Declared keys are distinct, so the exact match does not depend on where the search starts;
  // stored files keep declaration order, so searching onwards from the hint finds it soonest.
  const std::size_t count = declared.size();
  if (hint >= count) hint = 0;
  for (std::size_t i = hint; i < count; ++i) {
    if (same_bytes(declared[i], key)) return i;
  }
  for (std::size_t i = 0; i < hint; ++i) {
    if (same_bytes(declared[i], key)) return i;
  }
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (fold_equal(declared[i], key)) return i;
  }
  return std::nullopt;
}

}  // namespace tessel::gocompat::json::internal
