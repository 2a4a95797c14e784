/*
 * Reads single fields from the JavaScript objects a page posts, testing a value's type before
 * converting it. The values fetched are held in GObjectRef, so an early return releases them as
 * well. A missing property needs no case of its own: JavaScriptCore gives it back as undefined,
 * which fails the type tests and yields nullopt.
 */
#include "shell/script_message.hpp"

#include <cmath>

#include "shell/glib_ref.hpp"

namespace tessel::shell {

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  GObjectRef<JSCValue> value =
      GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  char* text = jsc_value_to_string(value.get());
  std::string result(text);
  g_free(text);
  return result;
}

std::optional<std::string> text_property(JSCValue* object, const char* name) {
  GObjectRef<JSCValue> value =
      GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(value.get());
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // GLib may return a null pointer for zero bytes, so an empty string in the page still gives an
  // empty text and not none.
  std::string result(data == nullptr ? "" : std::string_view(data, size));
  g_bytes_unref(bytes);
  return result;
}

std::optional<std::size_t> string_length(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  // The script's own `length` does the counting, in UTF-16 units: "é" gives 1 and an emoji outside
  // the basic plane gives 2.
  GObjectRef<JSCValue> measure = GObjectRef<JSCValue>::adopt(
      jsc_context_evaluate(jsc_value_get_context(value), "(text) => text.length", -1));
  if (!measure || !jsc_value_is_function(measure.get())) return std::nullopt;
  GObjectRef<JSCValue> length = GObjectRef<JSCValue>::adopt(
      jsc_value_function_call(measure.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!length || !jsc_value_is_number(length.get())) return std::nullopt;
  const double units = jsc_value_to_double(length.get());
  // Written as a negation so that NaN, for which each comparison is false, is turned away too.
  if (!(units >= 0)) return std::nullopt;
  return static_cast<std::size_t>(units);
}

std::optional<std::size_t> property_length(JSCValue* object, const char* name) {
  GObjectRef<JSCValue> value =
      GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value) return std::nullopt;
  return string_length(value.get());
}

std::optional<std::uint64_t> count_property(JSCValue* object, const char* name) {
  GObjectRef<JSCValue> value =
      GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_number(value.get())) return std::nullopt;
  const double number = jsc_value_to_double(value.get());
  // 2^53: beyond it a double no longer holds every whole number.
  if (!(number >= 0 && number <= 9007199254740992.0) || number != std::floor(number)) {
    // Reached for -1, 2.5, NaN and Infinity, while 0 and 3 pass.
    return std::nullopt;
  }
  // The range test above keeps this conversion defined; a negative or too large double would make
  // it undefined behaviour.
  return static_cast<std::uint64_t>(number);
}

}  // namespace tessel::shell
