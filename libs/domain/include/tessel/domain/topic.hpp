// A subject under discussion in a project, open or closed with a resolution, with its links to
// other records kept inside the topic's own file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/gocompat/json/raw_json.hpp"

namespace tessel::domain {

// A link from a topic to another record.
struct TopicLink {
  std::string id;
  std::string topic_id;
  std::string resource_id;              // the linked record's id
  Closed<TopicLinkType> resource_type;  // the linked record's kind
  std::string resource_title;           // a title shown for the linked record

  bool operator==(const TopicLink&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &TopicLink::id),
                                         field("topicId", &TopicLink::topic_id),
                                         field("resourceId", &TopicLink::resource_id),
                                         field("resourceType", &TopicLink::resource_type),
                                         field("resourceTitle", &TopicLink::resource_title));
  }
};

struct Topic {
  std::string id;
  std::string project_id;
  std::string name;
  std::string description;  // the plain description
  // The rich-text description, kept verbatim as it was stored.
  gocompat::json::RawJson description_nodes;
  Closed<TopicState> state;
  std::string resolution;  // how the topic was resolved; set when it is closed
  NodeList nodes;
  GoTime created_at;
  GoTime updated_at;
  std::vector<TopicLink> links;

  // Replaces the topic's content tree; nothing else changes.
  void set_nodes(NodeList replacement) { nodes = std::move(replacement); }

  bool operator==(const Topic&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Topic::id), field("projectId", &Topic::project_id),
        field("name", &Topic::name), field("description", &Topic::description),
        field("descriptionNodes", &Topic::description_nodes, kOmitWhenEmpty),
        field("state", &Topic::state), field("resolution", &Topic::resolution),
        field("nodes", &Topic::nodes, kOmitWhenEmpty), field("createdAt", &Topic::created_at),
        field("updatedAt", &Topic::updated_at), field("links", &Topic::links, kOmitWhenEmpty));
  }
};

}  // namespace tessel::domain
