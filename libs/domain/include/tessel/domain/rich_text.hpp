// How the backend reads rich-text documents. A document is a tree of JSON objects, each with a
// "type", optional "attrs" and nested objects under a children key. It comes in two forms: node
// form (a JSON array of objects nested under "children", kept in a content node's "nodes" and in a
// topic's description) and editor form (an object whose "content" array holds objects nested
// under "content", kept in a thread message's body). A mention of a record is an object of a
// mention type whose "attrs" holds the record's id under "id".
//
// Everything here is a pure function: malformed input yields no object and no mention, never an
// error. Walks use an explicit stack, so a document's depth never deepens the call stack.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "tessel/domain/node.hpp"
#include "tessel/gocompat/json/any.hpp"

namespace tessel::domain::rich_text {

using gocompat::json::GoAny;

inline constexpr std::string_view kNodeChildren = "children";
inline constexpr std::string_view kEditorChildren = "content";
inline constexpr std::string_view kWikiMention = "urn:hd:node:rtt:wiki-mention";
inline constexpr std::string_view kEditorWikiMention = "wikiMention";
inline constexpr std::string_view kDeadlineMention = "urn:hd:node:rtt:deadline-mention";

// An object that mentions a record: its "type" and the "id" its "attrs" object holds, both strings.
struct Mention {
  std::string_view type;
  std::string_view id;
};

// Returns the mention `object` makes, if it is shaped as one; the views borrow `object`.
[[nodiscard]] std::optional<Mention> as_mention(const GoAny& object);

// Returns whether `object` is a mention of `id` by `mention_type`: its "type" is that string and
// its "attrs" object holds "id" as a string equal to `id`.
[[nodiscard]] bool is_mention(const GoAny& object, std::string_view mention_type,
                              std::string_view id);

// The objects reachable from a start array through a children key, in document pre-order: each
// top-level object, then its descendants depth first, then the next. Values that are not objects
// are skipped together with whatever they hold. The walk borrows the document, which must outlive
// it.
class Objects {
 public:
  // A walk over nothing when `start` is null, not an array, or empty.
  Objects(const GoAny* start, std::string_view children_key);

  // Returns the next object, or null when the walk is done.
  [[nodiscard]] const GoAny* next();

  class Iterator {
   public:
    using value_type = GoAny;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(Objects* walk) : walk_(walk), current_(walk->next()) {}
    const GoAny& operator*() const { return *current_; }
    Iterator& operator++() {
      current_ = walk_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return current_ == nullptr; }

   private:
    Objects* walk_ = nullptr;
    const GoAny* current_ = nullptr;
  };
  Iterator begin() { return Iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  void push_elements(const GoAny::Array& elements);

  std::string_view children_key_;
  std::vector<const GoAny*> stack_;
};

// Returns the walk over the objects of the document that starts at `start`.
[[nodiscard]] inline Objects objects(const GoAny* start, std::string_view children_key) {
  return Objects(start, children_key);
}

// Returns the JSON document `json`, or none when it is not JSON.
[[nodiscard]] std::optional<GoAny> parse_document(std::string_view json);

// Returns the start array of an editor-form document: its root object's "content", or null.
[[nodiscard]] const GoAny* editor_start(const GoAny& document);

}  // namespace tessel::domain::rich_text
