/*
 * Searches rich text for a mention of a given id, in raw JSON, in a decoded value or in nested
 * node lists. A traversal object walks JSON depth first with its own stack, and the mention test
 * runs on each object it hands out. The node-list search applies that JSON search to each entry's
 * document, while the raw-text search tries to rule the text out by its bytes before it decodes
 * anything. A search ends at its first match.
 */
#include "tessel/service/rich_text.hpp"

#include <algorithm>

#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::service::rich_text {

// Needs a string "type" equal to `mention_type` and an "attrs" object whose string "id" equals
// `id`. A missing member or one of another kind means no match, not an error.
bool is_mention(const GoAny& object, std::string_view mention_type, std::string_view id) {
  const GoAny::Object* members = object.as_object();
  if (members == nullptr) return false;
  const auto type = members->find("type");
  if (type == members->end() || !type->second.as_string() ||
      *type->second.as_string() != mention_type) {
    return false;
  }
  const auto attrs = members->find("attrs");
  if (attrs == members->end() || attrs->second.as_object() == nullptr) return false;
  const auto mentioned = attrs->second.as_object()->find("id");
  return mentioned != attrs->second.as_object()->end() && mentioned->second.as_string() &&
         *mentioned->second.as_string() == id;
}

// The stack holds pointers into the document, which must stay alive and unchanged during the walk.
// A null start or one that is not an array gives an empty walk.
Objects::Objects(const GoAny* start, std::string_view children_key) : children_key_(children_key) {
  if (start != nullptr && start->as_array() != nullptr) push_elements(*start->as_array());
}

void Objects::push_elements(const GoAny::Array& elements) {
  // Pushing in reverse leaves the first element on top: for [a, b], b is pushed, then a, and a
  // comes out first.
  for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
    stack_.push_back(&*element);
  }
}

const GoAny* Objects::next() {
  while (!stack_.empty()) {
    const GoAny* value = stack_.back();
    stack_.pop_back();
    const GoAny::Object* members = value->as_object();
    if (members == nullptr) continue;
    const auto children = members->find(children_key_);
    if (children != members->end() && children->second.as_array() != nullptr) {
      // Children go on the stack before their parent is returned, so the next calls yield them
      // ahead of the parent's siblings.
      push_elements(*children->second.as_array());
    }
    return value;
  }
  return nullptr;
}

bool mentions(const GoAny* start, std::string_view children_key, std::string_view mention_type,
              std::string_view id) {
  for (const GoAny& object : objects(start, children_key)) {
    if (is_mention(object, mention_type, id)) return true;
  }
  return false;
}

bool nodes_mention(const domain::NodeList& nodes, std::string_view mention_type,
                   std::string_view id) {
  // Lists still to search wait here by pointer instead of on the call stack, so deep nesting
  // causes no recursion.
  std::vector<const domain::NodeList*> lists{&nodes};
  while (!lists.empty()) {
    const domain::NodeList* list = lists.back();
    lists.pop_back();
    for (const auto& entry : *list) {
      if (!entry) continue;
      if (entry->content) {
        const auto document = entry->content->find("nodes");
        if (document != entry->content->end() &&
            mentions(&document->second, kNodeChildren, mention_type, id)) {
          return true;
        }
      }
      if (!entry->children.empty()) lists.push_back(&entry->children);
    }
  }
  return false;
}

bool json_mentions_page(std::string_view json, bool editor_form, std::string_view page_id) {
  // Text without a backslash holds no escape, so any string in it equal to an id of printable
  // ASCII is made of the id's very bytes: text without them mentions nothing and is not decoded.
  const bool plain_id = std::ranges::all_of(
      page_id, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
  // An empty id is found in any text, so it passes this test and the text is decoded.
  if (plain_id && json.find('\\') == std::string_view::npos &&
      json.find(page_id) == std::string_view::npos) {
    return false;
  }
  auto document = gocompat::json::from_slice<GoAny>(json);
  // Text that cannot be decoded counts as mentioning nothing.
  if (!document) return false;
  // This form has its array of nodes at the root; the editor form wraps it in an object under
  // `kEditorChildren`.
  if (!editor_form) return mentions(&*document, kNodeChildren, kWikiMention, page_id);
  const GoAny::Object* root = document->as_object();
  if (root == nullptr) return false;
  const auto content = root->find(kEditorChildren);
  if (content == root->end()) return false;
  return mentions(&content->second, kEditorChildren, kEditorWikiMention, page_id);
}

}  // namespace tessel::service::rich_text
