// The transfer records of discussions: topics with their links and content nodes, threads and
// messages, with their conversions from the stored records. A topic's rich-text description is
// stored as raw JSON text and sent as the JSON value itself, compacted; a stored description that
// is not JSON makes the topic's conversion fail. The other conversions cannot fail.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/dto/error.hpp"
#include "tessel/dto/nodes.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::topics {

using content::NodeDtoList;

struct TopicLinkDto {
  Text id;
  Text topic_id;
  Text resource_id;
  Text resource_type;  // the link type word as stored
  Text resource_title;

  static TopicLinkDto from(domain::TopicLink link);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &TopicLinkDto::id),
                                         field("topicId", &TopicLinkDto::topic_id),
                                         field("resourceId", &TopicLinkDto::resource_id),
                                         field("resourceType", &TopicLinkDto::resource_type),
                                         field("resourceTitle", &TopicLinkDto::resource_title));
  }
};

struct TopicDto {
  Text id;
  Text project_id;
  Text name;
  Text description;
  std::optional<RawValue> description_nodes;  // the compacted description document
  Text state;                                 // the state word as stored
  Text resolution;
  NodeDtoList nodes;
  GoTime created_at;
  GoTime updated_at;
  std::vector<TopicLinkDto> links;

  // Returns the transfer record of `topic`. A present, non-empty description is compacted by the
  // codec (which escapes '<', '>', '&', U+2028 and U+2029 as \u escapes), made valid UTF-8 and
  // taken as one raw value; a description that is not JSON gives the codec's
  // "unsupported value: RawMessage is not JSON (...)".
  [[nodiscard]] static std::expected<TopicDto, Error> try_from(domain::Topic topic);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &TopicDto::id), field("projectId", &TopicDto::project_id),
        field("name", &TopicDto::name), field("description", &TopicDto::description),
        field("descriptionNodes", &TopicDto::description_nodes, kOmitWhenAbsent),
        field("state", &TopicDto::state), field("resolution", &TopicDto::resolution),
        field("nodes", &TopicDto::nodes, kOmitWhenEmpty), field("createdAt", &TopicDto::created_at),
        field("updatedAt", &TopicDto::updated_at),
        field("links", &TopicDto::links, kOmitWhenEmpty));
  }
};

// Returns the transfer records of `topics` in the same order, or the first conversion's error.
[[nodiscard]] std::expected<std::vector<TopicDto>, Error> try_from_each(
    std::vector<domain::Topic> topics);

struct ThreadDto {
  Text id;
  Text topic_id;
  Text name;
  GoTime created_at;

  static ThreadDto from(domain::Thread thread);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &ThreadDto::id), field("topicId", &ThreadDto::topic_id),
        field("name", &ThreadDto::name), field("createdAt", &ThreadDto::created_at));
  }
};

struct MessageDto {
  Text id;
  Text thread_id;
  Text body;
  std::optional<Text> author;
  GoTime created_at;

  static MessageDto from(domain::Message message);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &MessageDto::id), field("threadId", &MessageDto::thread_id),
        field("body", &MessageDto::body), field("author", &MessageDto::author, kOmitWhenAbsent),
        field("createdAt", &MessageDto::created_at));
  }
};

}  // namespace tessel::dto::topics
