// Small records for the reader and writer tests, shaped like the workspace records: every field
// kind once, a nested record list, a recursive node list, raw JSON and a stored-word type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/time/time.hpp"

namespace tessel::gocompat::json::test_records {

using json::field;
using time::GoTime;

// A word kept exactly as stored.
class Word {
 public:
  Word() = default;
  explicit Word(std::string text) : text_(std::move(text)) {}
  // The overload on a non-const Word hands out the stored string itself, so a caller can fill or
  // change a Word in place. The const overload only lets it be read.
  std::string& text() { return text_; }
  const std::string& text() const { return text_; }
  bool operator==(const Word&) const = default;

 private:
  std::string text_;
};

}  // namespace tessel::gocompat::json::test_records

// A specialization has to be declared in a namespace that encloses the template, so test_records
// is closed before this and opened again after it. It also has to come before the first use that
// would instantiate the primary template for Word, so keep it ahead of the records that hold one.
template <>
inline constexpr bool
    tessel::gocompat::json::kStoredAsText<tessel::gocompat::json::test_records::Word> = true;

namespace tessel::gocompat::json::test_records {

// An aggregate without constructors, so tests can write Item{"x", "a", false}. The values bind by
// member order, so moving a member changes what such a list means.
struct Item {
  std::string id;
  std::string text;
  bool done = false;

  bool operator==(const Item&) const = default;
  // The order of this list is the order in which the keys are written, whatever the order of the
  // members above. A member missing from the list would still be compared by operator== but would
  // not reach the text.
  static constexpr auto json_fields() {
    return record_fields(field("id", &Item::id), field("text", &Item::text),
                         field("done", &Item::done));
  }
};

struct Node {
  std::string id;
  std::string type;
  std::optional<std::string> parent_id;
  // Absent and empty are two states here: without a value the key is written as null, with an
  // empty object as {}.
  std::optional<GoAny::Object> content;
  std::int64_t position = 0;
  GoTime created_at;
  // Node is still incomplete at this point. A vector may be declared with such an element type,
  // which a plain std::optional<Node> member could not be. An element without a value stands for
  // null in the list.
  std::vector<std::optional<Node>> children;

  bool operator==(const Node&) const = default;
  static constexpr auto json_fields() {
    return record_fields(field("id", &Node::id), field("type", &Node::type),
                         field("parentId", &Node::parent_id, WriteRule::kOmitWhenAbsent),
                         field("content", &Node::content, WriteRule::kNullWhenAbsent),
                         field("position", &Node::position), field("createdAt", &Node::created_at),
                         field("children", &Node::children, WriteRule::kOmitWhenEmpty));
  }
};

struct Task {
  std::string id;
  // The optional keeps a missing key apart from an empty string: nullopt leaves the key out, while
  // "" is written as "deadlineId":"".
  std::optional<std::string> deadline_id;
  std::optional<std::string> status_id;
  Word priority;
  std::vector<std::string> depends_on;
  std::string title;
  double position = 0;
  std::vector<Item> checklist;
  // Only nullopt leaves this out. A present zero time is written as 0001-01-01T00:00:00Z, just
  // like created_at, which has no rule and is written even when unset.
  std::optional<GoTime> started_at;
  GoAny::Object attributes;
  std::vector<std::optional<Node>> nodes;
  GoTime created_at;

  bool operator==(const Task&) const = default;
  static constexpr auto json_fields() {
    return record_fields(field("id", &Task::id),
                         field("deadlineId", &Task::deadline_id, WriteRule::kOmitWhenAbsent),
                         field("statusId", &Task::status_id, WriteRule::kOmitWhenAbsent),
                         field("priority", &Task::priority),
                         field("dependsOn", &Task::depends_on, WriteRule::kOmitWhenEmpty),
                         field("title", &Task::title), field("position", &Task::position),
                         field("checklist", &Task::checklist, WriteRule::kOmitWhenEmpty),
                         field("startedAt", &Task::started_at, WriteRule::kOmitWhenAbsent),
                         field("attributes", &Task::attributes, WriteRule::kOmitWhenEmpty),
                         field("nodes", &Task::nodes, WriteRule::kOmitWhenEmpty),
                         field("createdAt", &Task::created_at));
  }
};

struct Project {
  std::string id;
  // Stored under the key imageDataUrl. With kOmitWhenEmpty on a plain string, an empty value and a
  // missing key cannot be told apart after a write.
  std::string image;
  // Nullopt is written as null and an empty list as [], so both states survive a write.
  std::optional<std::vector<Word>> sections;
  std::optional<GoAny::Object> attributes;

  bool operator==(const Project&) const = default;
  static constexpr auto json_fields() {
    return record_fields(field("id", &Project::id),
                         field("imageDataUrl", &Project::image, WriteRule::kOmitWhenEmpty),
                         field("sections", &Project::sections, WriteRule::kNullWhenAbsent),
                         field("attributes", &Project::attributes, WriteRule::kNullWhenAbsent));
  }
};

struct Link {
  std::string id;
  std::string resource_type;

  bool operator==(const Link&) const = default;
  static constexpr auto json_fields() {
    return record_fields(field("id", &Link::id), field("resourceType", &Link::resource_type));
  }
};

struct Topic {
  std::string id;
  // The rule looks at the raw text, not at the JSON value in it: absent or empty text drops the
  // key, but the text null is a value and is written as "descriptionNodes":null.
  RawJson description_nodes;
  std::vector<Link> links;

  bool operator==(const Topic&) const = default;
  static constexpr auto json_fields() {
    return record_fields(
        field("id", &Topic::id),
        field("descriptionNodes", &Topic::description_nodes, WriteRule::kOmitWhenEmpty),
        field("links", &Topic::links, WriteRule::kOmitWhenEmpty));
  }
};

// Only the one key of the records it looks into.
struct Owner {
  std::string project_id;

  bool operator==(const Owner&) const = default;
  static constexpr auto json_fields() {
    return record_fields(field("projectId", &Owner::project_id));
  }
};

}  // namespace tessel::gocompat::json::test_records
