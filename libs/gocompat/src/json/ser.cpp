#include "tessel/gocompat/json/ser.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "json/byte_runs.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/json/number.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {
namespace {

// What push_string does with each byte: copy it, escape it, or look at the character it starts.
enum class ByteClass : std::uint8_t { Copy, Escape, NonAscii };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20 || byte == '"' || byte == '\\' || byte == '&' || byte == '<' || byte == '>') {
      classes[byte] = ByteClass::Escape;
    } else if (byte >= 0x80) {
      classes[byte] = ByteClass::NonAscii;
    } else {
      classes[byte] = ByteClass::Copy;
    }
  }
  return classes;
}

constexpr std::array<ByteClass, 256> kByteClasses = make_byte_classes();

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void push_escaped_ascii(std::string& output, unsigned char byte) {
  switch (byte) {
    case '"':
      output.append("\\\"");
      break;
    case '\\':
      output.append("\\\\");
      break;
    case '\b':
      output.append("\\b");
      break;
    case '\t':
      output.append("\\t");
      break;
    case '\n':
      output.append("\\n");
      break;
    case '\f':
      output.append("\\f");
      break;
    case '\r':
      output.append("\\r");
      break;
    default:
      push_unicode_escape(output, byte);
  }
}

// Returns the position of the first byte from `i` on that push_string must examine, or the
// text's length.
std::size_t next_to_examine(std::string_view text, std::size_t i) {
  return byte_runs::find_to_examine(reinterpret_cast<const unsigned char*>(text.data()), i,
                                    text.size());
}

// Appends what `write` writes, at most `most` bytes, with one check of the output's room:
// write(char* at) writes from `at` on and returns the end of what it wrote. Room beyond what is
// written may be scribbled on: it is no part of the text.
template <typename Write>
void append_in_place(std::string& output, std::size_t most, Write&& write) {
  const std::size_t size = output.size();
  output.resize_and_overwrite(size + most, [&](char* data, std::size_t) {
    return static_cast<std::size_t>(write(data + size) - data);
  });
}

// The most bytes put_line_break writes beyond the line break and indentation it leaves.
constexpr std::size_t kIndentRun = 16;

// The room put_line_break needs at `depth`.
std::size_t line_break_room(std::size_t depth) { return 1 + std::max(2 * depth, kIndentRun); }

// Writes a line break and two spaces per level of `depth`; returns the end of the indentation.
char* put_line_break(char* at, std::size_t depth) {
  *at++ = '\n';
  const std::size_t spaces = 2 * depth;
  if (spaces <= kIndentRun) {
    // One fixed-size store of spaces, of which the indentation keeps what it needs.
    std::memset(at, ' ', kIndentRun);
  } else {
    std::memset(at, ' ', spaces);
  }
  return at + spaces;
}

// Writes `text` between quotation marks; returns the end.
char* put_quoted(char* at, std::string_view text) {
  *at++ = '"';
  std::memcpy(at, text.data(), text.size());
  at += text.size();
  *at++ = '"';
  return at;
}

bool is_json_whitespace(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

template <typename Integer>
void append_decimal(std::string& output, Integer value) {
  std::array<char, 24> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  output.append(digits.data(), result.ptr);
}

// The least room of a text for which the writer asks the kernel for huge pages. The C library
// serves a block this large by a mapping of its own, fresh at every write, so without them each
// 4 KiB page of a large text costs a page fault of its own: on a virtual machine, most of the
// time of writing it.
constexpr std::size_t kHugePageRoom = std::size_t{32} << 20;
// Room below which a text whose next room (twice its room) would reach kHugePageRoom is grown by
// the writer itself before its next member or element, so that the new room is advised too.
constexpr std::size_t kItemRoom = std::size_t{64} << 10;

// Asks that the room of `text`, a block of its own (at least kHugePageRoom), be backed by huge
// pages where the system offers them; elsewhere the advice is ignored and nothing changes. Only
// whole pages inside the block are named.
void advise_huge_pages(std::string& text) {
  if (text.capacity() < kHugePageRoom) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + text.capacity()) & ~(page - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Moves `text` into a block of room for `capacity` bytes, with huge pages asked for before
// anything is written to it where the room is that large (the pages a copy touches first would
// otherwise be small ones).
void move_to_room(std::string& text, std::size_t capacity) {
  std::string room;
  room.reserve(capacity);
  advise_huge_pages(room);
  room.append(text);
  text.swap(room);
}

}  // namespace

void push_unicode_escape(std::string& output, char32_t code) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  output.append("\\u");
  int shift = 12;
  while (shift < 28 && (code >> (shift + 4)) != 0) shift += 4;
  for (; shift >= 0; shift -= 4) output.push_back(kHexDigits[(code >> shift) & 0xF]);
}

void push_string(std::string& output, std::string_view text, Escaping escaping) {
  std::size_t i = next_to_examine(text, 0);
  if (i == text.size()) {
    // Nothing to escape or look at, as in most texts and every key.
    append_in_place(output, text.size() + 2, [text](char* at) { return put_quoted(at, text); });
    return;
  }
  const bool html_safe = escaping == Escaping::kHtmlSafe;
  output.reserve(output.size() + text.size() + 2);
  output.push_back('"');
  std::size_t copied = 0;  // bytes of `text` before this position are in the output
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (kByteClasses[byte] == ByteClass::Escape) {
      if (!html_safe && (byte == '&' || byte == '<' || byte == '>')) {
        i = next_to_examine(text, i + 1);
        continue;
      }
      output.append(text.substr(copied, i - copied));
      push_escaped_ascii(output, byte);
      copied = ++i;
      i = next_to_examine(text, i);
      continue;
    }
    const base::utf8::Decoded decoded = base::utf8::decode(text.substr(i));
    if (html_safe && (decoded.code_point == U'\u2028' || decoded.code_point == U'\u2029')) {
      output.append(text.substr(copied, i - copied));
      push_unicode_escape(output, decoded.code_point);
    } else if (!decoded.valid) {
      output.append(text.substr(copied, i - copied));
      output.append(kReplacementCharacter);
    } else {
      i = next_to_examine(text, i + decoded.length);
      continue;
    }
    i += decoded.valid ? decoded.length : 1;  // a broken sequence is replaced byte by byte
    copied = i;
    i = next_to_examine(text, i);
  }
  output.append(text.substr(copied));
  output.push_back('"');
}

WriteResult compact_raw(std::optional<std::string_view> bytes, std::string& output) {
  if (!bytes) {
    output.append("null");
    return {};
  }
  const std::string_view text = *bytes;
  if (auto scanned = scan(text); !scanned) {
    return std::unexpected(
        Error::unsupported("RawMessage is not JSON (" + scanned.error().display() + ")"));
  }
  output.reserve(output.size() + text.size());
  bool in_string = false;
  bool after_backslash = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char byte = text[i];
    if (!in_string && is_json_whitespace(byte)) {
      ++i;
      continue;
    }
    if (byte == '&' || byte == '<' || byte == '>') {
      push_unicode_escape(output, static_cast<unsigned char>(byte));
    } else if (byte == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      push_unicode_escape(output, text[i + 2] == '\xA8' ? U'\u2028' : U'\u2029');
      after_backslash = false;
      i += 3;
      continue;
    } else {
      output.push_back(byte);
    }
    if (!in_string) {
      in_string = byte == '"';
    } else if (after_backslash) {
      after_backslash = false;
    } else if (byte == '\\') {
      after_backslash = true;
    } else if (byte == '"') {
      in_string = false;
    }
    ++i;
  }
  return {};
}

// ---- Compact ----

void Compact::write_bool(bool value) { output_->append(value ? "true" : "false"); }

void Compact::write_i64(std::int64_t value) { append_decimal(*output_, value); }

void Compact::write_u64(std::uint64_t value) { append_decimal(*output_, value); }

WriteResult Compact::write_f64(double value) { return append_float(*output_, value); }

void Compact::write_str(std::string_view text) { push_string(*output_, text, escaping_); }

void Compact::write_null() { output_->append("null"); }

WriteResult Compact::write_raw(std::optional<std::string_view> bytes) {
  if (!indented_ || !bytes) return compact_raw(bytes, *output_);
  std::string compacted;
  if (WriteResult result = compact_raw(bytes, compacted); !result) return result;
  indent_into(*output_, compacted, depth_);
  return {};
}

Struct Compact::write_struct() {
  output_->push_back('{');
  return Struct(inner());
}

Seq Compact::write_seq() {
  output_->push_back('[');
  return Seq(inner());
}

Map Compact::write_map() { return Map(inner()); }

void Compact::begin_item(bool first) {
  // A large text is grown here, as the string would grow it (to twice its room), but with huge
  // pages asked for its new room.
  if (output_->capacity() - output_->size() < kItemRoom && 2 * output_->capacity() >= kHugePageRoom)
      [[unlikely]] {
    move_to_room(*output_, 2 * output_->capacity());
  }
  if (!indented_) {
    if (!first) output_->push_back(',');
    return;
  }
  append_in_place(*output_, 1 + line_break_room(depth_), [&](char* at) {
    if (!first) *at++ = ',';
    return put_line_break(at, depth_);
  });
}

void Compact::write_key(std::string_view key) {
  if (next_to_examine(key, 0) != key.size()) {
    push_string(*output_, key, escaping_);
    output_->append(indented_ ? ": " : ":");
    return;
  }
  append_in_place(*output_, key.size() + 4, [&](char* at) {
    at = put_quoted(at, key);
    *at++ = ':';
    if (indented_) *at++ = ' ';
    return at;
  });
}

void Compact::end_container(char bracket, bool empty) {
  if (!indented_ || empty) {
    output_->push_back(bracket);
    return;
  }
  append_in_place(*output_, line_break_room(depth_ - 1) + 1, [&](char* at) {
    at = put_line_break(at, depth_ - 1);
    *at++ = bracket;
    return at;
  });
}

// ---- Struct, Seq, Map ----

void Struct::open_member(std::string_view key) {
  compact_.begin_item(first_);
  first_ = false;
  compact_.write_key(key);
}

WriteResult Struct::end() {
  compact_.end_container('}', first_);
  return {};
}

WriteResult Seq::end() {
  compact_.end_container(']', first_);
  return {};
}

WriteResult Map::end() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string& output = compact_.output();
  output.push_back('{');
  bool first = true;
  for (const auto& [key, rendered] : entries_) {
    compact_.begin_item(first);
    first = false;
    compact_.write_key(key);
    output.append(rendered);
  }
  compact_.end_container('}', entries_.empty());
  entries_.clear();
  return {};
}

// ---- Entry points ----

namespace {

// The buffer each thread writes its values into, kept with its room, so that writing file after
// file grows no buffer and the text handed back is one block of exactly its size. A write begun
// while the thread's buffer is in use (a writer that writes another value whole) uses a buffer of
// its own.
// A text larger than the room kept is handed over with its buffer, so the next write would grow a
// fresh one by doubling, each step a new block of fresh pages; the size of such a text is kept as
// the room the next write asks for at once (the same document is often written again), however
// large, and dropped after a smaller write: room is only address space until it is written, so
// room the next text leaves unused costs no memory.
struct KeptBuffer {
  std::string text;
  std::size_t large_size_hint = 0;
  bool in_use = false;
};
thread_local KeptBuffer kept_buffer;
// The most room worth keeping between writes.
constexpr std::size_t kKeptRoom = std::size_t{1} << 20;

// Appends `writer`'s value to `output`, written with the writer flag set on this thread and under
// the stack guard.
WriteResult write_into(std::string& output, bool indented, Escaping escaping,
                       const std::function<WriteResult(Compact&)>& writer) {
  InGocompat flag;
  Compact compact = indented ? Compact::indented(output) : Compact(output, escaping);
  return internal::with_stack_guard([&] { return writer(compact); });
}

std::expected<std::string, Error> write_value(bool indented, Escaping escaping,
                                              const std::function<WriteResult(Compact&)>& writer) {
  const auto write = [&](std::string& output) {
    return write_into(output, indented, escaping, writer);
  };
  if (kept_buffer.in_use) {
    std::string output;
    WriteResult result = write(output);
    if (!result) return std::unexpected(std::move(result).error());
    return output;
  }
  struct Release {
    ~Release() {
      kept_buffer.in_use = false;
      if (kept_buffer.text.capacity() > kKeptRoom) std::string().swap(kept_buffer.text);
    }
  } release;
  kept_buffer.in_use = true;
  kept_buffer.text.clear();
  if (kept_buffer.large_size_hint > kept_buffer.text.capacity()) {
    move_to_room(kept_buffer.text, kept_buffer.large_size_hint + kept_buffer.large_size_hint / 8);
  }
  WriteResult result = write(kept_buffer.text);
  if (!result) return std::unexpected(std::move(result).error());
  // A text larger than the room worth keeping is handed over as it is: its buffer would be let
  // go anyway, and copying it would cost as much again in fresh memory.
  if (kept_buffer.text.size() > kKeptRoom) {
    kept_buffer.large_size_hint = kept_buffer.text.size();
    return std::exchange(kept_buffer.text, std::string());
  }
  kept_buffer.large_size_hint = 0;
  return std::string(kept_buffer.text);
}

}  // namespace

std::expected<std::string, Error> to_vec_compact_with(
    const std::function<WriteResult(Compact&)>& writer) {
  return write_value(false, Escaping::kHtmlSafe, writer);
}

std::expected<std::string, Error> to_vec_plain_compact_with(
    const std::function<WriteResult(Compact&)>& writer) {
  return write_value(false, Escaping::kPlain, writer);
}

WriteResult append_plain_compact_with(std::string& output,
                                      const std::function<WriteResult(Compact&)>& writer) {
  const std::size_t start = output.size();
  WriteResult result = write_into(output, false, Escaping::kPlain, writer);
  if (!result) output.resize(start);
  return result;
}

std::expected<std::string, Error> to_vec_indent_with(
    const std::function<WriteResult(Compact&)>& writer) {
  return write_value(true, Escaping::kHtmlSafe, writer);
}

}  // namespace tessel::gocompat::json
