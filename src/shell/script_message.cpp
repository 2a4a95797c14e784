#include "shell/script_message.hpp"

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

}  // namespace tessel::shell
