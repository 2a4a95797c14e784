// The bytes of a call's byte argument (an upload's content), sent ahead of the call in pieces.
// The page's message channel carries only JSON-like values: a typed array would arrive as an
// object with a member for every byte, and the bytes as JSON numbers cost many times their size.
// So the page's bridge sends them as texts of one character per byte (U+0000 to U+00FF, which the
// channel carries as compactly as the bytes), piece by piece under a number of its own, and then
// the call naming that number. Each piece is decoded as it comes, so the app holds the bytes once
// and no piece larger than the bridge's. Bytes a page sent and never used go with the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {

// The most bytes held for one call, and the most calls whose bytes are held at once: above the
// largest attachment (100 MiB), whose own bound then refuses it with its own text.
inline constexpr std::size_t kMostBytesAhead = std::size_t{128} << 20;
inline constexpr std::size_t kMostCallsAhead = 4;

class BytesAhead {
 public:
  // Appends the bytes that `piece` (UTF-8 of characters U+0000 to U+00FF) stands for to those held
  // under `id`, which come to `total` bytes in all (room for them is made with the first piece);
  // the refusal's text when the piece holds another character, the bytes would pass
  // kMostBytesAhead (they are then let go) or too many calls would be waiting. Main thread only.
  [[nodiscard]] std::expected<void, std::string> append(std::uint64_t id, std::string_view piece,
                                                        std::size_t total);

  // Takes the bytes held under `id`; none when nothing was sent under it. Main thread only.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> take(std::uint64_t id);

  // Lets every held piece go (the page that sent them is gone). Main thread only.
  void clear() { held_.clear(); }

 private:
  std::map<std::uint64_t, std::vector<std::uint8_t>> held_;
};

// Appends to `bytes` what `piece` stands for, one byte a character; false (with `bytes` as it
// was) when `piece` holds a character above U+00FF or is not UTF-8.
[[nodiscard]] bool append_latin1(std::string_view piece, std::vector<std::uint8_t>& bytes);

}  // namespace tessel::shell
