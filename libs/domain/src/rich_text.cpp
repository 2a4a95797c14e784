/*
 * Finds mentions in rich-text JSON. A document is parsed into a value tree, a starting array is
 * chosen, and Objects walks the objects below it in document order for callers to test with
 * as_mention. The walk keeps pointers into the tree, so the document must outlive it unchanged.
 */
#include "tessel/domain/rich_text.hpp"

#include <utility>

#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::domain::rich_text {

// Accepts any type word; an object qualifies by having a string type and an attrs object with a
// string id.
std::optional<Mention> as_mention(const GoAny& object) {
  const GoAny::Object* members = object.as_object();
  if (members == nullptr) return std::nullopt;
  const auto type = members->find("type");
  if (type == members->end() || !type->second.as_string()) return std::nullopt;
  const auto attrs = members->find("attrs");
  if (attrs == members->end() || attrs->second.as_object() == nullptr) return std::nullopt;
  const auto id = attrs->second.as_object()->find("id");
  if (id == attrs->second.as_object()->end() || !id->second.as_string()) return std::nullopt;
  return Mention{*type->second.as_string(), *id->second.as_string()};
}

bool is_mention(const GoAny& object, std::string_view mention_type, std::string_view id) {
  const std::optional<Mention> mention = as_mention(object);
  return mention && mention->type == mention_type && mention->id == id;
}

Objects::Objects(const GoAny* start, std::string_view children_key) : children_key_(children_key) {
  // Any other start leaves the stack empty, so the first next() returns null.
  if (start != nullptr && start->as_array() != nullptr) push_elements(*start->as_array());
}

void Objects::push_elements(const GoAny::Array& elements) {
  for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
    stack_.push_back(&*element);
  }
}

const GoAny* Objects::next() {
  while (!stack_.empty()) {
    const GoAny* value = stack_.back();
    stack_.pop_back();
    const GoAny::Object* members = value->as_object();
    // Elements that are not objects are dropped, and a nested array is not searched.
    if (members == nullptr) continue;
    const auto children = members->find(children_key_);
    if (children != members->end() && children->second.as_array() != nullptr) {
      // The children land above the remaining siblings, so they are visited right after their
      // parent.
      push_elements(*children->second.as_array());
    }
    return value;
  }
  return nullptr;
}

std::optional<GoAny> parse_document(std::string_view json) {
  auto document = gocompat::json::from_slice<GoAny>(json);
  if (!document) return std::nullopt;
  return std::move(*document);
}

const GoAny* editor_start(const GoAny& document) {
  const GoAny::Object* root = document.as_object();
  if (root == nullptr) return nullptr;
  const auto content = root->find(kEditorChildren);
  return content == root->end() ? nullptr : &content->second;
}

}  // namespace tessel::domain::rich_text
