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

// An open array or object: its node, where its children start on the pending list, its kind.
struct Frame {
  std::uint32_t node;
  std::uint32_t pending_start;
  bool is_object;
};

// The frame stack and pending list of this thread's scans, kept with their room: a scan never
// starts another, so one of each serves every scan of the thread.
thread_local std::vector<Frame> scan_frames;
thread_local std::vector<std::uint32_t> scan_pending;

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
  if (spare_values || released->nodes.capacity() > kKeptNodes ||
      released->children.capacity() > kKeptNodes) {
    return;
  }
  released->input = {};
  released->nodes.clear();
  released->children.clear();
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
// frame stack; the children of open containers wait on a shared pending list and are copied
// into the tree's child table when their container closes.
class Scanner {
 public:
  explicit Scanner(std::string_view input)
      : data_(reinterpret_cast<const unsigned char*>(input.data())), size_(input.size()) {
    values_.input = input;
    // Record files hold a value every 20 to 30 bytes; a fair guess saves most regrowth.
    const std::size_t expected_nodes = input.size() / 24 + 4;
    values_.nodes.reserve(expected_nodes);
    values_.children.reserve(expected_nodes);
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

  std::uint32_t add_node(RawKind kind, std::size_t begin, std::size_t end) {
    values_.nodes.push_back(internal::ScannedNode{begin, end, 0, 0, kind, false, false});
    return static_cast<std::uint32_t>(values_.nodes.size() - 1);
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

  // With pos_ on an opening quote: scans to the closing quote, adds the string's node and leaves
  // pos_ after the closing quote.
  [[gnu::always_inline]] bool string() {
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
    const std::uint32_t node = add_node(RawKind::String, begin, pos_);
    values_.nodes[node].plain =
        !escaped &&
        (!non_ascii || base::utf8::is_valid(std::string_view(
                           reinterpret_cast<const char*>(data_) + begin + 1, k - begin - 1)));
    return true;
  }

  // At the start of an object member: scans the key and its colon, and puts the key on the
  // pending list.
  [[gnu::always_inline]] bool key() {
    const int first = skip_space();
    if (first == kEnd) return fail(size_, reason::kExpectedKey);
    if (first != '"') return fail(pos_, reason::kExpectedKey);
    if (!string()) return false;
    pending_.push_back(static_cast<std::uint32_t>(values_.nodes.size() - 1));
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

  bool number() {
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
    add_node(RawKind::Number, begin, pos_);
    return true;
  }

  bool literal(std::string_view word, RawKind kind, bool value) {
    if (size_ - pos_ < word.size() || std::memcmp(data_ + pos_, word.data(), word.size()) != 0) {
      return fail(pos_, reason::kInvalidLiteral);
    }
    const std::uint32_t node = add_node(kind, pos_, pos_ + word.size());
    values_.nodes[node].bool_value = value;
    pos_ += word.size();
    return true;
  }

  // Reads one value, or opens a container. Sets `completed` when a whole value was read (its
  // node is the last one added, or `value` for an empty container).
  [[gnu::always_inline]] bool begin_value(bool& completed, std::uint32_t& value) {
    const int next = skip_space();
    if (next == kEnd) return fail(size_, reason::kExpectedValue);
    const auto c = static_cast<unsigned char>(next);
    completed = true;
    switch (c) {
      case '[':
      case '{': {
        if (frames_.size() == kMaxNesting) {
          too_deep_ = true;
          return false;
        }
        const bool is_object = c == '{';
        const std::uint32_t node = add_node(is_object ? RawKind::Object : RawKind::Array, pos_, 0);
        ++pos_;
        if (skip_space() == (is_object ? '}' : ']')) {
          ++pos_;
          values_.nodes[node].end = pos_;
          value = node;
          return true;
        }
        completed = false;
        frames_.push_back(Frame{node, static_cast<std::uint32_t>(pending_.size()), is_object});
        return !is_object || key();
      }
      case '"':
        if (!string()) return false;
        break;
      case 'n':
        if (!literal("null", RawKind::Null, false)) return false;
        break;
      case 't':
        if (!literal("true", RawKind::Bool, true)) return false;
        break;
      case 'f':
        if (!literal("false", RawKind::Bool, false)) return false;
        break;
      default:
        if (c != '-' && !is_digit(c)) return fail(pos_, reason::kExpectedValue);
        if (!number()) return false;
        break;
    }
    value = static_cast<std::uint32_t>(values_.nodes.size() - 1);
    return true;
  }

  void close_container(const Frame& frame) {
    internal::ScannedNode& node = values_.nodes[frame.node];
    node.end = pos_;
    node.first_child = static_cast<std::uint32_t>(values_.children.size());
    const std::size_t count = pending_.size() - frame.pending_start;
    node.child_count = static_cast<std::uint32_t>(frame.is_object ? count / 2 : count);
    values_.children.insert(values_.children.end(), pending_.begin() + frame.pending_start,
                            pending_.end());
    pending_.resize(frame.pending_start);
  }

  bool scan_document() {
    for (;;) {
      bool completed = false;
      std::uint32_t value = 0;
      if (!begin_value(completed, value)) return false;
      if (!completed) continue;
      // Hand completed values up through the open containers until one asks for more.
      for (;;) {
        if (frames_.empty()) {
          if (skip_space() != kEnd) return fail(pos_, reason::kTrailingText);
          values_.root = value;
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
          close_container(frame);
          frames_.pop_back();
          value = frame.node;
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
  std::vector<std::uint32_t>& pending_ = scan_pending;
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

std::expected<RawTree, Error> scan(std::string_view input) { return Scanner(input).run(); }

}  // namespace tessel::gocompat::json
