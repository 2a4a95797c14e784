// How a stored member key finds its declared record key: byte for byte first, then by the
// earlier generation's case fold, so "ID" and "ProjectID" still fill "id" and "projectId".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessel::gocompat::json::internal {

// Yields the bytes of fold(text) one at a time, for valid UTF-8 text: there the byte sequences of
// U+017F (C5 BF) and U+212A (E2 84 AA) can only ever be those characters.
class FoldedBytes {
 public:
  constexpr explicit FoldedBytes(std::string_view text) : text_(text) {}

  [[nodiscard]] constexpr bool done() const { return position_ == text_.size(); }

  constexpr char next() {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    unsigned char byte = at(position_);
    std::size_t left = text_.size() - position_;
    if (byte == 0xC5 && left >= 2 && at(position_ + 1) == 0xBF) {
      position_ += 2;
      return 'S';
    }
    if (byte == 0xE2 && left >= 3 && at(position_ + 1) == 0x84 && at(position_ + 2) == 0xAA) {
      position_ += 3;
      return 'K';
    }
    ++position_;
    if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - ('a' - 'A'));
    return static_cast<char>(byte);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Returns `text` with a-z turned into A-Z, U+017F (long s) into "S" and U+212A (Kelvin sign) into
// "K"; every other character stays as it is.
[[nodiscard]] std::string fold(std::string_view text);

// Returns whether fold(a) == fold(b), without building either.
[[nodiscard]] constexpr bool fold_equal(std::string_view a, std::string_view b) {
  FoldedBytes left(a);
  FoldedBytes right(b);
  while (!left.done() && !right.done()) {
    if (left.next() != right.next()) return false;
  }
  return left.done() && right.done();
}

// Returns the position in `declared` of the key that `key` (already unescaped) fills: the key
// equal byte for byte, else the first key in declaration order whose fold equals the key's fold,
// else none. `hint` is where an exact match is tried first; it never changes the answer.
[[nodiscard]] std::optional<std::size_t> match_field(std::span<const std::string_view> declared,
                                                     std::string_view key, std::size_t hint = 0);

}  // namespace tessel::gocompat::json::internal
