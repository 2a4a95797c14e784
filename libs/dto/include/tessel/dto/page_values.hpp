// The values of transfer records as the page receives them. A transfer record is written by the
// compatible codec's compact writer, whose record declarations give its key order and which keys
// are left out; its values, though, take the form of the page's ordinary JSON writer, which is not
// the data files' form: texts keep '<', '>', '&', U+2028 and U+2029 as they are, a number that is
// not finite is written as null, and a raw JSON value is spliced in exactly as it was accepted. A
// record member of one of the types below is written in the page's form.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/dto/error.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/gocompat/json/time_writer.hpp"
#include "tessel/time/time.hpp"

namespace tessel::dto {

using gocompat::json::Compact;
using gocompat::json::GoAny;
using gocompat::json::WriteResult;
using time::GoTime;

// A text of a transfer record: a std::string in every respect but how it is written.
class Text : public std::string {
 public:
  using std::string::string;
  Text() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): conversions move stored texts in.
  Text(std::string text) : std::string(std::move(text)) {}
};

// A floating-point number of a transfer record; one that is not finite is written as null.
struct Float {
  double value = 0;
};

// Free-form values under text keys (attributes, node content), kept and written in key byte order.
class FreeFormMap : public GoAny::Object {
 public:
  using GoAny::Object::Object;
  FreeFormMap() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): conversions move stored maps in.
  FreeFormMap(GoAny::Object entries) : GoAny::Object(std::move(entries)) {}
};

// One whole JSON value that is sent as it stands. Its text is checked against the JSON grammar of
// the data files (which the stored text it comes from has already passed), so a value the earlier
// generation accepted, an unpaired surrogate escape included, is never refused on its way out.
class RawValue {
 public:
  // Returns `text` as a raw value when it is exactly one JSON value nested at most 10000 deep;
  // otherwise the scanner's message.
  [[nodiscard]] static std::expected<RawValue, Error> accept(std::string text);

  const std::string& text() const { return text_; }

 private:
  explicit RawValue(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

// Appends `text` as the page's JSON writer writes a string: a backslash before '"' and '\', \b \t
// \n \f \r for those controls, \u00xx (lower-case hex) for the other controls below 0x20, and every
// other character unchanged. A byte that is not part of a valid UTF-8 character becomes U+FFFD, so
// the answer is always valid UTF-8.
void append_page_string(std::string& output, std::string_view text);

WriteResult write_value(Compact& compact, const Text& text);
WriteResult write_value(Compact& compact, Float number);
// Writes the map as an object; its values are written as null, true/false, a number (null when not
// finite), a string, an array in order or an object in key byte order, without recursion at any
// depth.
WriteResult write_value(Compact& compact, const FreeFormMap& entries);
WriteResult write_value(Compact& compact, const RawValue& value);
// Writes free-form values kept as stored (without a FreeFormMap made of them) as a FreeFormMap of
// the same entries is written.
WriteResult write_free_form(Compact& compact, const GoAny::Object& entries);

// Returns the texts of `list`, moved, in the same order.
std::vector<Text> texts(std::vector<std::string> list);

// Returns the transfer records of `records`, each made by Dto::from, in the same order.
template <typename Dto, typename Record>
std::vector<Dto> from_each(std::vector<Record> records) {
  std::vector<Dto> converted;
  converted.reserve(records.size());
  for (Record& record : records) converted.push_back(Dto::from(std::move(record)));
  return converted;
}

}  // namespace tessel::dto

// The codec writes these through the writers declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::Text> {
  [[nodiscard]] static WriteResult write(Compact& compact, const tessel::dto::Text& value) {
    return tessel::dto::write_value(compact, value);
  }
};

template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::Float> {
  [[nodiscard]] static WriteResult write(Compact& compact, const tessel::dto::Float& value) {
    return tessel::dto::write_value(compact, value);
  }
};

template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::FreeFormMap> {
  [[nodiscard]] static WriteResult write(Compact& compact, const tessel::dto::FreeFormMap& value) {
    return tessel::dto::write_value(compact, value);
  }
};

template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::RawValue> {
  [[nodiscard]] static WriteResult write(Compact& compact, const tessel::dto::RawValue& value) {
    return tessel::dto::write_value(compact, value);
  }
};
