/*
 * Writes strings, numbers, free-form values and ready JSON texts into the compact output. Strings
 * and numbers go through two helpers, which AnyWriter also uses for the keys and scalars of nested
 * free-form values. Raw values are appended as they are, so their syntax is checked earlier, in
 * RawValue::accept.
 */
#include "tessel/dto/page_values.hpp"

#include <cmath>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/json/number.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::dto {
namespace {

void append_escaped_ascii(std::string& output, unsigned char byte) {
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
      // Reached for the control bytes below 0x20 that have no short form, such as 0x01; the caller
      // copies the other ASCII bytes itself.
      gocompat::json::push_unicode_escape(output, byte);
  }
}

void append_page_number(std::string& output, double number) {
  // JSON has no text for infinity or NaN.
  if (!std::isfinite(number)) {
    output.append("null");
    return;
  }
  // A finite number always has a text.
  (void)gocompat::json::append_float(output, number);
}

// Writes free-form values with a work list: each open array or object remembers how far it has
// been written.
class AnyWriter {
 public:
  explicit AnyWriter(std::string& output) : output_(output) {}

  // Writes `members` as an object, every value at any depth included.
  void object(const GoAny::Object& members) {
    output_.push_back('{');
    open_.push_back({nullptr, &members, 0, members.begin()});
    // For {"a":[1,2]}, next() writes the key and returns the array, and start() writes its bracket
    // and stacks it. Two more rounds write 1 and then ,2 and the last next() closes both
    // containers in one call before it returns null.
    for (const GoAny* current = next(); current != nullptr; current = next()) start(*current);
  }

 private:
  // Exactly one of `elements` and `members` is set, and it tells which kind of container this is.
  // The pointers and the iterator refer into the value being written, which must stay unchanged
  // until the writing ends.
  struct Open {
    const GoAny::Array* elements;
    const GoAny::Object* members;
    std::size_t written;
    GoAny::Object::const_iterator next_member;
  };

  // Writes a scalar whole, or the opening bracket of a container.
  void start(const GoAny& value) {
    switch (value.kind()) {
      case GoAny::Kind::Null:
        output_.append("null");
        break;
      case GoAny::Kind::Bool:
        output_.append(*value.as_bool() ? "true" : "false");
        break;
      case GoAny::Kind::Number:
        append_page_number(output_, *value.as_number());
        break;
      case GoAny::Kind::String:
        append_page_string(output_, *value.as_string());
        break;
      case GoAny::Kind::Array:
        output_.push_back('[');
        // The empty iterator is not read, since next() handles arrays before it looks at
        // next_member.
        open_.push_back({value.as_array(), nullptr, 0, {}});
        break;
      case GoAny::Kind::Object:
        output_.push_back('{');
        open_.push_back({nullptr, value.as_object(), 0, value.as_object()->begin()});
        break;
    }
  }

  // Closes the containers that are done and returns the next value to write, after its separator
  // and key; none when everything is written.
  const GoAny* next() {
    while (!open_.empty()) {
      Open& top = open_.back();
      if (top.elements != nullptr) {
        if (top.written == top.elements->size()) {
          output_.push_back(']');
          open_.pop_back();
          continue;
        }
        if (top.written > 0) output_.push_back(',');
        // The count moves on before the element is handed out, because start() may push onto open_
        // and leave `top` dangling.
        return &(*top.elements)[top.written++];
      }
      if (top.next_member == top.members->end()) {
        output_.push_back('}');
        open_.pop_back();
        continue;
      }
      if (top.written++ > 0) output_.push_back(',');
      append_page_string(output_, top.next_member->first);
      output_.push_back(':');
      return &(top.next_member++)->second;
    }
    return nullptr;
  }

  std::string& output_;
  std::vector<Open> open_;
};

}  // namespace

void append_page_string(std::string& output, std::string_view text) {
  output.push_back('"');
  std::size_t copied = 0;  // bytes of `text` before this position are in the output
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      ++i;
      continue;
    }
    if (byte < 0x80) {
      // For a"b the run a is copied at the quote, then the escaped quote is added and `copied`
      // becomes 2, so b goes out with the final append.
      output.append(text.substr(copied, i - copied));
      append_escaped_ascii(output, byte);
      copied = ++i;
      continue;
    }
    const base::utf8::Decoded decoded = base::utf8::decode(text.substr(i));
    if (!decoded.valid) {
      // Each byte of a broken sequence becomes its own replacement character.
      output.append(text.substr(copied, i - copied));
      base::utf8::append(output, base::utf8::kReplacement);
      copied = ++i;
      continue;
    }
    // A valid multi-byte character stays in the pending run and is copied unescaped.
    i += decoded.length;
  }
  output.append(text.substr(copied));
  output.push_back('"');
}

std::expected<RawValue, Error> RawValue::accept(std::string text) {
  // Text that does not scan as JSON is refused here; accepted text is kept unchanged, spacing
  // included.
  if (auto scanned = gocompat::json::scan(text); !scanned) {
    return std::unexpected(Error(scanned.error().display()));
  }
  return RawValue(std::move(text));
}

std::vector<Text> texts(std::vector<std::string> list) {
  std::vector<Text> converted;
  converted.reserve(list.size());
  for (std::string& text : list) converted.emplace_back(std::move(text));
  return converted;
}

WriteResult write_value(Compact& compact, const Text& text) {
  append_page_string(compact.output(), text);
  return {};
}

WriteResult write_value(Compact& compact, Float number) {
  append_page_number(compact.output(), number.value);
  return {};
}

WriteResult write_value(Compact& compact, const FreeFormMap& entries) {
  return write_free_form(compact, entries);
}

// Takes the map itself, so a caller that holds a stored one need not build a FreeFormMap first.
WriteResult write_free_form(Compact& compact, const GoAny::Object& entries) {
  AnyWriter(compact.output()).object(entries);
  return {};
}

WriteResult write_value(Compact& compact, const RawValue& value) {
  compact.output().append(value.text());
  return {};
}

}  // namespace tessel::dto
