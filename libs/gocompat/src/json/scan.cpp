#include "tessel/gocompat/json/scan.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "json/byte_runs.hpp"
#include "tessel/base/utf8.hpp"

namespace tessel::gocompat::json {
namespace {

constexpr std::array<bool, 256> make_space_table() {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table['\r'] = true;
  return table;
}
constexpr std::array<bool, 256> kIsSpace = make_space_table();

constexpr std::array<bool, 256> make_hex_table() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'f'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'F'; ++c) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kIsHex = make_hex_table();

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Storage kept for the next scan on this thread, and the most of it worth keeping.
constexpr std::size_t kKeptNodes = 1 << 16;
thread_local std::unique_ptr<internal::ScannedValues> spare_values;

using internal::ScannedNode;

// An open array or object: where it begins, where its children start on the pending list, its
// kind.
struct Frame {
  std::uint32_t begin;
  std::uint32_t pending_start;
  bool is_object;
};

// The frame stack and pending list of this thread's scans, kept with their room: a scan never
// starts another, so one of each serves every scan of the thread.
thread_local std::vector<Frame> scan_frames;
thread_local std::vector<ScannedNode> scan_pending;

constexpr std::uint32_t shape(RawKind kind) { return static_cast<std::uint32_t>(kind); }

// Empties a kept list, and lets its room go when it grew beyond what common input needs.
template <typename T>
void empty_kept(std::vector<T>& list) {
  list.clear();
  if (list.capacity() > kKeptNodes) list.shrink_to_fit();
}

}  // namespace

namespace internal {

void ReleaseScannedValues::operator()(ScannedValues* values) const {
  std::unique_ptr<ScannedValues> released(values);
  if (spare_values || released->nodes.capacity() > kKeptNodes) return;
  released->input = {};
  released->nodes.clear();
  released->root = 0;
  spare_values = std::move(released);
}

}  // namespace internal

RawTree::RawTree() {
  std::unique_ptr<internal::ScannedValues> storage = std::move(spare_values);
  if (!storage) storage = std::make_unique<internal::ScannedValues>();
  values_.reset(storage.release());
}

// Builds a RawTree in one pass over the input. Open arrays and objects live on an explicit
// frame stack; the nodes of the children of open containers wait on a shared pending list and
// are moved into the tree side by side when their container closes, so that a container's
// children are found from it without an index.
class Scanner {
 public:
  explicit Scanner(std::string_view input)
      : data_(reinterpret_cast<const unsigned char*>(input.data())), size_(input.size()) {
    values_.input = input;
    // Record files hold a value every 20 to 30 bytes; a fair guess saves most regrowth.
    const std::size_t expected_nodes = input.size() / 24 + 4;
    values_.nodes.reserve(expected_nodes);
  }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;
  ~Scanner() {
    empty_kept(frames_);
    empty_kept(pending_);
  }

  std::expected<RawTree, Error> run() {
    if (!scan_document()) {
      if (too_deep_) return std::unexpected(Error::too_deep());
      return std::unexpected(Error::syntax(error_offset_, error_reason_));
    }
    return std::move(tree_);
  }

 private:
  bool fail(std::size_t offset, std::string_view reason) {
    error_offset_ = offset;
    error_reason_ = reason;
    return false;
  }

  // Sets `value` to a value without children (a scalar or an empty container) over [begin, end).
  static void set_leaf(ScannedNode& value, std::uint32_t shape, std::size_t begin,
                       std::size_t end) {
    value =
        ScannedNode{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), 0, shape};
  }

  // What skip_space gives at the end of the input.
  static constexpr int kEnd = -1;

  // Moves past white space; returns the byte there, or kEnd when the input ends.
  int skip_space() {
    std::size_t pos = pos_;
    // Most values follow their separator directly or after the one space that follows a colon;
    // every byte above the space is no white space.
    if (pos + 1 < size_) {
      const unsigned char c = data_[pos];
      if (c > ' ') return c;
      if (c == ' ' && data_[pos + 1] > ' ') {
        pos_ = pos + 1;
        return data_[pos + 1];
      }
    }
    for (;;) {
      if (pos == size_) {
        pos_ = pos;
        return kEnd;
      }
      const unsigned char c = data_[pos];
      if (!kIsSpace[c]) {
        pos_ = pos;
        return c;
      }
      // Indentation is a line end followed by a run of spaces.
      pos = byte_runs::find_non_space(data_, pos + 1, size_);
    }
  }

  // With pos_ on an opening quote: scans to the closing quote, sets `value` to the string and
  // leaves pos_ after the closing quote.
  [[gnu::always_inline]] bool string(ScannedNode& value) {
    const std::size_t begin = pos_;
    std::size_t k = pos_ + 1;
    // Whether a byte from 0x80 up or an escape was met: a string with no escape whose bytes are
    // ASCII or valid UTF-8 is plain, and its readers copy its body as its text.
    bool non_ascii = false;
    bool escaped = false;
    for (;;) {
      k = byte_runs::find_string_stop(data_, k, size_, non_ascii);
      if (k >= size_) return fail(size_, reason::kUnterminatedString);
      const unsigned char c = data_[k];
      if (c == '"') break;
      if (c < 0x20) return fail(k + 1, reason::kControlCharacter);
      escaped = true;
      if (k + 1 == size_) return fail(size_, reason::kInvalidEscape);
      switch (data_[k + 1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          k += 2;
          break;
        case 'u':
          for (std::size_t digit = k + 2; digit < k + 6; ++digit) {
            if (digit >= size_) return fail(size_, reason::kInvalidUnicodeEscape);
            if (!kIsHex[data_[digit]]) return fail(digit + 1, reason::kInvalidUnicodeEscape);
          }
          k += 6;
          break;
        default:
          return fail(k + 2, reason::kInvalidEscape);
      }
    }
    pos_ = k + 1;
    const bool plain =
        !escaped &&
        (!non_ascii || base::utf8::is_valid(std::string_view(
                           reinterpret_cast<const char*>(data_) + begin + 1, k - begin - 1)));
    set_leaf(value, shape(RawKind::String) | (plain ? internal::kFlag : 0), begin, pos_);
    return true;
  }

  // At the start of an object member: scans the key and its colon, and puts the key on the
  // pending list.
  [[gnu::always_inline]] bool key() {
    const int first = skip_space();
    if (first == kEnd) return fail(size_, reason::kExpectedKey);
    if (first != '"') return fail(pos_, reason::kExpectedKey);
    ScannedNode key{};
    if (!string(key)) return false;
    pending_.push_back(key);
    const int colon = skip_space();
    if (colon == kEnd) return fail(size_, reason::kExpectedColon);
    if (colon != ':') return fail(pos_ + 1, reason::kExpectedColon);
    ++pos_;
    return true;
  }

  bool digit_required() {
    if (pos_ == size_ || !is_digit(data_[pos_])) return fail(pos_, reason::kExpectedDigit);
    return true;
  }

  void skip_digits() {
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  }

  bool number(ScannedNode& value) {
    const std::size_t begin = pos_;
    if (data_[pos_] == '-') ++pos_;
    if (!digit_required()) return false;
    if (data_[pos_++] != '0') skip_digits();
    if (pos_ < size_ && data_[pos_] == '.') {
      ++pos_;
      if (!digit_required()) return false;
      skip_digits();
    }
    if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) ++pos_;
      if (!digit_required()) return false;
      skip_digits();
    }
    set_leaf(value, shape(RawKind::Number), begin, pos_);
    return true;
  }

  bool literal(std::string_view word, std::uint32_t literal_shape, ScannedNode& value) {
    if (size_ - pos_ < word.size() || std::memcmp(data_ + pos_, word.data(), word.size()) != 0) {
      return fail(pos_, reason::kInvalidLiteral);
    }
    set_leaf(value, literal_shape, pos_, pos_ + word.size());
    pos_ += word.size();
    return true;
  }

  // Reads one value, or opens a container. Sets `completed` when a whole value (a scalar or an
  // empty container) was read into `value`.
  [[gnu::always_inline]] bool begin_value(bool& completed, ScannedNode& value) {
    const int next = skip_space();
    if (next == kEnd) return fail(size_, reason::kExpectedValue);
    const auto c = static_cast<unsigned char>(next);
    completed = true;
    // Most values of a record are strings: they are told apart before the rest.
    if (c == '"') return string(value);
    switch (c) {
      case '[':
      case '{': {
        if (frames_.size() == kMaxNesting) {
          too_deep_ = true;
          return false;
        }
        const bool is_object = c == '{';
        const std::size_t begin = pos_;
        ++pos_;
        if (skip_space() == (is_object ? '}' : ']')) {
          ++pos_;
          set_leaf(value, shape(is_object ? RawKind::Object : RawKind::Array), begin, pos_);
          return true;
        }
        completed = false;
        frames_.push_back(Frame{static_cast<std::uint32_t>(begin),
                                static_cast<std::uint32_t>(pending_.size()), is_object});
        return !is_object || key();
      }
      case 'n':
        return literal("null", shape(RawKind::Null), value);
      case 't':
        return literal("true", shape(RawKind::Bool) | internal::kFlag, value);
      case 'f':
        return literal("false", shape(RawKind::Bool), value);
      default:
        if (c != '-' && !is_digit(c)) return fail(pos_, reason::kExpectedValue);
        return number(value);
    }
  }

  // With pos_ after the closing bracket of the innermost open container: moves its children into
  // the tree, side by side, and sets `value` to the container.
  void close_container(const Frame& frame, ScannedNode& value) {
    const std::size_t first_child = values_.nodes.size();
    const std::size_t count = pending_.size() - frame.pending_start;
    values_.nodes.insert(values_.nodes.end(), pending_.begin() + frame.pending_start,
                         pending_.end());
    pending_.resize(frame.pending_start);
    const std::size_t members = frame.is_object ? count / 2 : count;
    value = ScannedNode{frame.begin, static_cast<std::uint32_t>(pos_),
                        static_cast<std::uint32_t>(first_child),
                        shape(frame.is_object ? RawKind::Object : RawKind::Array) |
                            static_cast<std::uint32_t>(members << internal::kCountShift)};
  }

  bool scan_document() {
    for (;;) {
      bool completed = false;
      ScannedNode value{};
      if (!begin_value(completed, value)) return false;
      if (!completed) continue;
      // Hand completed values up through the open containers until one asks for more.
      for (;;) {
        if (frames_.empty()) {
          if (skip_space() != kEnd) return fail(pos_, reason::kTrailingText);
          values_.root = static_cast<std::uint32_t>(values_.nodes.size());
          values_.nodes.push_back(value);
          return true;
        }
        const Frame frame = frames_.back();
        pending_.push_back(value);
        const int c = skip_space();
        const std::string_view separator_reason =
            frame.is_object ? reason::kExpectedObjectSeparator : reason::kExpectedArraySeparator;
        if (c == kEnd) return fail(size_, separator_reason);
        if (c == (frame.is_object ? '}' : ']')) {
          ++pos_;
          close_container(frame, value);
          frames_.pop_back();
          continue;
        }
        if (c != ',') return fail(pos_ + 1, separator_reason);
        ++pos_;
        if (frame.is_object && !key()) return false;
        break;
      }
    }
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  RawTree tree_;
  internal::ScannedValues& values_ = *tree_.values_;
  std::vector<Frame>& frames_ = scan_frames;
  std::vector<ScannedNode>& pending_ = scan_pending;
  bool too_deep_ = false;
  std::size_t error_offset_ = 0;
  std::string_view error_reason_;
};

std::string_view kind_name(RawKind kind) {
  switch (kind) {
    case RawKind::Null:
      return kKindNull;
    case RawKind::Bool:
      return kKindBool;
    case RawKind::Number:
      return kKindNumber;
    case RawKind::String:
      return kKindString;
    case RawKind::Array:
      return kKindArray;
    case RawKind::Object:
      return kKindObject;
  }
  return kKindNull;
}

std::expected<RawTree, Error> scan(std::string_view input) {
  if (input.size() > kMaxScannedInput) {
    return std::unexpected(Error::unsupported("JSON text of 512 MiB or more"));
  }
  return Scanner(input).run();
}

}  // namespace tessel::gocompat::json
