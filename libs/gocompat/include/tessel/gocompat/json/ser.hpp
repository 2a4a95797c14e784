// The compatible writer: turns a value into the bytes of a data file exactly as the earlier
// generation wrote them: that generation's string escaping, number forms, member order and
// byte-sorted map keys, laid out with two spaces per level (or compact, without any whitespace).
// The writer lays the text out as it goes, since it knows the depth where every member and
// element starts and every container closes. Records are written member by member (Struct),
// lists element by element (Seq) and string-keyed maps entry by entry (Map); every member,
// element and map value is written under the stack guard, so no nesting depth exhausts the stack.
//
// A type joins the writer the way it joins the reader: by specialising ValueWriter<T> beside
// ValueReader<T> (de.hpp), with a static `WriteResult write(Compact&, const T&)`. Records that
// declare their fields, stored words and days, times, dynamic values and raw JSON are written by
// the specialisations the codec provides. The first failure ends the whole write and is passed
// back unchanged.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessel/base/parts.hpp"
#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/flat_map.hpp"
#include "tessel/gocompat/json/in_gocompat.hpp"
#include "tessel/gocompat/json/indent.hpp"
#include "tessel/gocompat/json/internal/stack_guard.hpp"

namespace tessel::gocompat::json {

using WriteResult = std::expected<void, Error>;

class Compact;
class Struct;
class Seq;
class Map;

// How values of type T are written; specialised per type (see the top of this file).
template <typename T>
struct ValueWriter;

// A type the writer knows: ValueWriter is specialised for it.
template <typename T>
concept Writable = requires(Compact& compact, const T& value) {
  { ValueWriter<T>::write(compact, value) } -> std::same_as<WriteResult>;
};

// Something that writes one value in place: callable as writer(compact) giving a WriteResult.
template <typename Writer>
concept WriterFunction = std::invocable<Writer&, Compact&> &&
    std::same_as<std::invoke_result_t<Writer&, Compact&>, WriteResult>;

// ---- Text pieces ----

// How strings are escaped. Data files escape & < > U+2028 U+2029 as the earlier generation did;
// an ordinary JSON writer (the form the page's answers take) writes those characters as they are.
enum class Escaping : std::uint8_t { kHtmlSafe, kPlain };

// Appends `text` as a JSON string: quotation mark and backslash escaped, \b \t \n \f \r for those
// controls, \u00xx for the other controls, and under kHtmlSafe also for & < > and \u2028 and
// \u2029 for those two separators; every other character as its UTF-8 bytes ("/" and U+007F
// included). A byte that is not part of a valid UTF-8 character is written as U+FFFD, so the
// output is always valid UTF-8.
void push_string(std::string& output, std::string_view text,
                 Escaping escaping = Escaping::kHtmlSafe);

// Appends a backslash, "u" and `code` in lower-case hexadecimal of at least four digits.
void push_unicode_escape(std::string& output, char32_t code);

// Appends the compacted form of one JSON text: absent gives null; text that is not exactly one
// JSON value gives Error::Unsupported "RawMessage is not JSON ({scanner message})" and nothing is
// appended. Whitespace outside strings is dropped, and & < > U+2028 U+2029 are escaped wherever
// they stand; every other byte is kept.
[[nodiscard]] WriteResult compact_raw(std::optional<std::string_view> bytes, std::string& output);

// ---- The compact writer ----

// Writes values to one borrowed output. Scalars are written at once; the bracket of a Struct or a
// Seq is written when it is made, a Map writes everything when it ends. A writer made by
// `indented` lays its text out as a data file (what indent() makes of the compact text); its
// output must only receive scalars directly, every container going through the writer.
class Compact {
 public:
  explicit Compact(std::string& output, Escaping escaping = Escaping::kHtmlSafe)
      : output_(&output), escaping_(escaping) {}

  // Returns a writer that lays out what it writes with two spaces per level, as `depth` levels
  // deep.
  [[nodiscard]] static Compact indented(std::string& output, std::uint32_t depth = 0) {
    return Compact(&output, depth, true, Escaping::kHtmlSafe);
  }

  // Returns the output this writer appends to.
  std::string& output() { return *output_; }

  void write_bool(bool value);
  // Plain decimal, "-" first when negative.
  void write_i64(std::int64_t value);
  void write_u64(std::uint64_t value);
  // The earlier generation's float text; NaN and infinities give Error::Unsupported ("NaN",
  // "inf", "-inf") and nothing is written.
  [[nodiscard]] WriteResult write_f64(double value);
  void write_str(std::string_view text);
  void write_null();
  // The output path of raw JSON: compact_raw of the bytes.
  [[nodiscard]] WriteResult write_raw(std::optional<std::string_view> bytes);

  // Writes "{" and returns the writer of the object's members.
  [[nodiscard]] Struct write_struct();
  // Writes "[" and returns the writer of the array's elements.
  [[nodiscard]] Seq write_seq();
  // Returns a writer of a string-keyed map; its text is written by Map::end in key byte order.
  [[nodiscard]] Map write_map();

  // Writes `value` by its ValueWriter.
  template <Writable T>
  [[nodiscard]] WriteResult write(const T& value) {
    return ValueWriter<T>::write(*this, value);
  }

  // Writes every item of a range as an array.
  template <std::ranges::input_range Items>
  requires Writable<std::ranges::range_value_t<Items>>
  [[nodiscard]] WriteResult collect_seq(const Items& items);

  // Writes (key, value) pairs as an object with byte-sorted keys, whatever their order.
  template <std::ranges::input_range Pairs>
  [[nodiscard]] WriteResult collect_map(const Pairs& pairs);

  // ---- Layout, for writers that open containers themselves ----

  // Returns the writer of the members or elements of a container this writer opens.
  [[nodiscard]] Compact inner() const { return Compact(output_, depth_ + 1, indented_, escaping_); }
  // Returns a writer with this one's layout and depth that appends to `output`.
  [[nodiscard]] Compact with_output(std::string& output) const {
    return Compact(&output, depth_, indented_, escaping_);
  }
  // On the inner writer of a container: starts its next member or element (a comma unless it is
  // the first, then in the indented layout a line break and the indentation of its depth).
  void begin_item(bool first);
  // On the inner writer of a container: writes a member's key and its colon.
  void write_key(std::string_view key);
  // On the inner writer of a container: closes it with `bracket`, on a line of its own in the
  // indented layout unless the container is empty.
  void end_container(char bracket, bool empty);

 private:
  Compact(std::string* output, std::uint32_t depth, bool indented, Escaping escaping)
      : output_(output), depth_(depth), indented_(indented), escaping_(escaping) {}

  std::string* output_;
  std::uint32_t depth_ = 0;  // of the values this writer writes
  bool indented_ = false;
  Escaping escaping_ = Escaping::kHtmlSafe;
};

// The writer of one object: members in the order they are handed over, each written in full.
// Which members a record leaves out is the record's own decision before it calls field().
class Struct {
 public:
  // Writes `key` and `value` as the next member.
  template <Writable T>
  [[nodiscard]] WriteResult field(std::string_view key, const T& value) {
    return field_with(key,
                      [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
  }

  // Writes `key` and the value that `writer` writes as the next member.
  template <WriterFunction Writer>
  [[nodiscard]] WriteResult field_with(std::string_view key, Writer&& writer) {
    open_member(key);
    Compact& compact = compact_;
    return internal::with_stack_guard([&] { return std::invoke(writer, compact); });
  }

  // Writes "}".
  [[nodiscard]] WriteResult end();

 private:
  friend class Compact;
  explicit Struct(Compact compact) : compact_(compact) {}
  void open_member(std::string_view key);

  Compact compact_;
  bool first_ = true;
};

// The writer of one array: elements in order.
class Seq {
 public:
  // Writes `value` as the next element.
  template <Writable T>
  [[nodiscard]] WriteResult element(const T& value) {
    return element_with(
        [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
  }

  // Writes the value that `writer` writes as the next element.
  template <WriterFunction Writer>
  [[nodiscard]] WriteResult element_with(Writer&& writer) {
    compact_.begin_item(first_);
    first_ = false;
    Compact& compact = compact_;
    return internal::with_stack_guard([&] { return std::invoke(writer, compact); });
  }

  // Writes "]".
  [[nodiscard]] WriteResult end();

 private:
  friend class Compact;
  explicit Seq(Compact compact) : compact_(compact) {}

  Compact compact_;
  bool first_ = true;
};

// The writer of one string-keyed map. Each value is rendered into its own text as it is handed
// over; end() sorts the entries by key bytes (a stable sort, so equal keys keep their order) and
// writes them.
class Map {
 public:
  // Renders `value` as the value of `key`.
  template <Writable T>
  [[nodiscard]] WriteResult entry(std::string key, const T& value) {
    return entry_with(std::move(key),
                      [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
  }

  // Renders the value that `writer` writes as the value of `key`.
  template <WriterFunction Writer>
  [[nodiscard]] WriteResult entry_with(std::string key, Writer&& writer) {
    std::string rendered;
    Compact compact = compact_.with_output(rendered);
    WriteResult result = internal::with_stack_guard([&] { return std::invoke(writer, compact); });
    if (!result) return result;
    entries_.emplace_back(std::move(key), std::move(rendered));
    return {};
  }

  // Writes "{", the sorted entries and "}".
  [[nodiscard]] WriteResult end();

 private:
  friend class Compact;
  explicit Map(Compact compact) : compact_(compact) {}

  Compact compact_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

// ---- Writers of the standard types ----

// Texts: a std::string, a view, a C string or a string literal.
template <typename Text>
requires std::convertible_to<const Text&, std::string_view>
struct ValueWriter<Text> {
  [[nodiscard]] static WriteResult write(Compact& compact, std::string_view text) {
    compact.write_str(text);
    return {};
  }
};

template <>
struct ValueWriter<std::nullptr_t> {
  [[nodiscard]] static WriteResult write(Compact& compact, std::nullptr_t) {
    compact.write_null();
    return {};
  }
};

template <>
struct ValueWriter<bool> {
  [[nodiscard]] static WriteResult write(Compact& compact, bool value) {
    compact.write_bool(value);
    return {};
  }
};

template <std::integral Integer>
requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) struct ValueWriter<Integer> {
  [[nodiscard]] static WriteResult write(Compact& compact, Integer value) {
    if constexpr (std::signed_integral<Integer>) {
      compact.write_i64(value);
    } else {
      compact.write_u64(value);
    }
    return {};
  }
};

template <std::floating_point Float>
struct ValueWriter<Float> {
  [[nodiscard]] static WriteResult write(Compact& compact, Float value) {
    return compact.write_f64(static_cast<double>(value));
  }
};

// An absent optional is null; a present one is its value.
template <Writable T>
struct ValueWriter<std::optional<T>> {
  [[nodiscard]] static WriteResult write(Compact& compact, const std::optional<T>& value) {
    if (!value) {
      compact.write_null();
      return {};
    }
    return ValueWriter<T>::write(compact, *value);
  }
};

template <Writable T, typename Allocator>
struct ValueWriter<std::vector<T, Allocator>> {
  [[nodiscard]] static WriteResult write(Compact& compact, const std::vector<T, Allocator>& items) {
    return compact.collect_seq(items);
  }
};

// A map whose keys are already in byte order is written in its own order.
template <Writable T>
struct ValueWriter<FlatMap<T>> {
  [[nodiscard]] static WriteResult write(Compact& compact, const FlatMap<T>& entries) {
    Struct object = compact.write_struct();
    for (const auto& [key, value] : entries) {
      WriteResult result = object.field(key, value);
      if (!result) return result;
    }
    return object.end();
  }
};

// A std::map whose keys are already in byte order is written in its own order; any other key
// order goes through Map.
template <Writable T, typename Compare, typename Allocator>
struct ValueWriter<std::map<std::string, T, Compare, Allocator>> {
  [[nodiscard]] static WriteResult write(
      Compact& compact, const std::map<std::string, T, Compare, Allocator>& entries) {
    if constexpr (std::same_as<Compare, std::less<>> ||
                  std::same_as<Compare, std::less<std::string>>) {
      Struct object = compact.write_struct();
      for (const auto& [key, value] : entries) {
        WriteResult result = object.field(key, value);
        if (!result) return result;
      }
      return object.end();
    } else {
      return compact.collect_map(entries);
    }
  }
};

template <Writable T, typename Hash, typename Equal, typename Allocator>
struct ValueWriter<std::unordered_map<std::string, T, Hash, Equal, Allocator>> {
  [[nodiscard]] static WriteResult write(
      Compact& compact, const std::unordered_map<std::string, T, Hash, Equal, Allocator>& entries) {
    return compact.collect_map(entries);
  }
};

// ---- Compact's templates ----

template <std::ranges::input_range Items>
requires Writable<std::ranges::range_value_t<Items>> WriteResult
Compact::collect_seq(const Items& items) {
  Seq array = write_seq();
  for (const auto& item : items) {
    WriteResult result = array.element(item);
    if (!result) return result;
  }
  return array.end();
}

template <std::ranges::input_range Pairs>
[[nodiscard]] WriteResult Compact::collect_map(const Pairs& pairs) {
  Map map = write_map();
  for (const auto& [key, value] : pairs) {
    WriteResult result = map.entry(std::string(key), value);
    if (!result) return result;
  }
  return map.end();
}

// ---- Entry points ----

// Returns the compact text of `writer`'s value, written with the writer flag set on this thread.
[[nodiscard]] std::expected<std::string, Error> to_vec_compact_with(
    const std::function<WriteResult(Compact&)>& writer);

// Returns the compact text of `writer`'s value with its strings escaped as an ordinary JSON writer
// escapes them (Escaping::kPlain); raw JSON keeps its compacted form.
[[nodiscard]] std::expected<std::string, Error> to_vec_plain_compact_with(
    const std::function<WriteResult(Compact&)>& writer);

// Returns the bytes of a data file holding `writer`'s value, written by an indented writer: two
// spaces per level, no line end after the last line. On failure nothing of the text is kept.
[[nodiscard]] std::expected<std::string, Error> to_vec_indent_with(
    const std::function<WriteResult(Compact&)>& writer);

// Returns the compact text of `value` (as to_vec_indent, without the indentation).
template <Writable T>
[[nodiscard]] std::expected<std::string, Error> to_vec_compact(const T& value) {
  return to_vec_compact_with(
      [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
}

// Returns the compact text of `value` with its strings escaped as an ordinary JSON writer does.
template <Writable T>
[[nodiscard]] std::expected<std::string, Error> to_vec_plain_compact(const T& value) {
  return to_vec_plain_compact_with(
      [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
}

// Appends the text to_vec_plain_compact_with gives for `writer`'s value to `output`; on failure
// what was appended is taken off again.
[[nodiscard]] WriteResult append_plain_compact_with(
    std::string& output, const std::function<WriteResult(Compact&)>& writer);

// The text to_vec_plain_compact gives for a list, cut into runs of consecutive items, each written
// when asked for, on any thread: the runs joined in order are that text byte for byte. So a list of
// tens of thousands of records, tens of megabytes of text, can be handed on a run at a time as it
// is written, and is never held whole. The list is written once first, on a few threads, holding
// no more than a few items' text each, to learn the text's length and whether it can be written at
// all: a failure is that of the first item that fails, as when the list is written on one thread.
// The items must outlive the runs and stay unchanged.
template <Writable T>
class PlainCompactRuns {
 public:
  // Writes `items` in `parts` parts at once (0 counts as 1), to be cut into runs of about
  // `run_bytes` bytes of text each.
  [[nodiscard]] static std::expected<PlainCompactRuns, Error> measure(std::span<const T> items,
                                                                      std::size_t parts,
                                                                      std::size_t run_bytes) {
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(items.size(), 1));
    // The bytes of each part's items with a comma after each, or the part's first failure.
    std::vector<std::expected<std::size_t, Error>> lengths(parts, std::size_t{0});
    base::run_in_parts(parts, [&](std::size_t part) {
      const std::size_t begin = items.size() * part / parts;
      const std::size_t end = items.size() * (part + 1) / parts;
      std::string scratch;
      std::size_t length = 0;
      for (std::size_t at = begin; at < end; at += kMeasuredTogether) {
        scratch.clear();
        WriteResult written =
            append_items(items.subspan(at, std::min(kMeasuredTogether, end - at)), scratch);
        if (!written) {
          lengths[part] = std::unexpected(std::move(written).error());
          return;
        }
        length += scratch.size() - 1;  // "[a,b]" less its brackets, and a comma after it
      }
      lengths[part] = length;
    });
    std::size_t size = items.empty() ? 2 : 1;  // the brackets, less the comma after the last item
    for (auto& length : lengths) {
      if (!length) return std::unexpected(std::move(length).error());
      size += *length;
    }
    const std::size_t per_run =
        items.empty()
            ? 1
            : std::clamp<std::size_t>(items.size() * std::max<std::size_t>(run_bytes, 1) / size, 1,
                                      items.size());
    return PlainCompactRuns(items, size, per_run);
  }

  // The whole text's length in bytes.
  [[nodiscard]] std::size_t size() const { return size_; }
  // How many runs the text is cut into: at least one.
  [[nodiscard]] std::size_t runs() const {
    return std::max<std::size_t>((items_.size() + per_run_ - 1) / per_run_, 1);
  }

  // Appends run `run`'s text to `output`: "[" or the comma before its first item, its items, and
  // "]" when it is the last. Fails only as measure() did, which it cannot after measure() passed.
  [[nodiscard]] WriteResult append(std::size_t run, std::string& output) const {
    const std::size_t begin = std::min(run * per_run_, items_.size());
    const std::size_t end = std::min(begin + per_run_, items_.size());
    const std::size_t start = output.size();
    WriteResult written = append_items(items_.subspan(begin, end - begin), output);
    if (!written) return written;
    if (run > 0) output[start] = ',';
    if (run + 1 < runs()) output.pop_back();
    return {};
  }

 private:
  // How many items are written at a time while measuring: their text is held only until it is
  // counted.
  static constexpr std::size_t kMeasuredTogether = 32;

  // Appends the text of `some` as a list of its own, "[a,b]", to `output`.
  [[nodiscard]] static WriteResult append_items(std::span<const T> some, std::string& output) {
    return append_plain_compact_with(
        output, [&some](Compact& compact) { return compact.collect_seq(some); });
  }

  PlainCompactRuns(std::span<const T> items, std::size_t size, std::size_t per_run)
      : items_(items), size_(size), per_run_(per_run) {}

  std::span<const T> items_;
  std::size_t size_;
  std::size_t per_run_;
};

// Returns the bytes of a data file holding `value`: two-space indentation, no final line end.
template <Writable T>
[[nodiscard]] std::expected<std::string, Error> to_vec_indent(const T& value) {
  return to_vec_indent_with(
      [&value](Compact& compact) { return ValueWriter<T>::write(compact, value); });
}

}  // namespace tessel::gocompat::json
