/*
 * Converts topics, links, threads and messages into transfer records. A topic can fail to convert,
 * because its description document is stored as raw JSON that has to be compacted and accepted
 * first; a failure is passed up through try_from and try_from_each. The other conversions move or
 * copy their fields and have no way to report an error.
 */
#include "tessel/dto/topics.hpp"

#include <utility>

#include "tessel/gocompat/strings.hpp"

namespace tessel::dto::topics {
namespace {

// Returns the description document to send: none for an absent or empty text.
std::expected<std::optional<RawValue>, Error> description_document(
    const gocompat::json::RawJson& stored) {
  // has_value() is tested first, so text() is not read when nothing is stored. Success without a
  // document stays distinct from an error.
  if (!stored.has_value() || stored.text()->empty()) return std::nullopt;
  auto compacted = stored.compact();
  if (!compacted) return std::unexpected(Error(compacted.error().display()));
  // accept() scans the compacted text, since a RawValue is later written without a further check.
  auto accepted = RawValue::accept(gocompat::strings::from_bytes(*compacted));
  if (!accepted) return std::unexpected(std::move(accepted).error());
  return std::move(*accepted);
}

}  // namespace

TopicLinkDto TopicLinkDto::from(domain::TopicLink link) {
  return {std::move(link.id), std::move(link.topic_id), std::move(link.resource_id),
          std::move(link.resource_type.text()), std::move(link.resource_title)};
}

std::expected<TopicDto, Error> TopicDto::try_from(domain::Topic topic) {
  // Converted before the record is filled, so a bad document ends the call before other fields are
  // moved.
  auto description_nodes = description_document(topic.description_nodes);
  if (!description_nodes) return std::unexpected(std::move(description_nodes).error());
  TopicDto converted;
  converted.id = std::move(topic.id);
  converted.project_id = std::move(topic.project_id);
  converted.name = std::move(topic.name);
  converted.description = std::move(topic.description);
  converted.description_nodes = std::move(*description_nodes);
  converted.state = std::move(topic.state.text());
  converted.resolution = std::move(topic.resolution);
  converted.nodes = content::nodes(std::move(topic.nodes));
  converted.created_at = topic.created_at;
  converted.updated_at = topic.updated_at;
  converted.links = from_each<TopicLinkDto>(std::move(topic.links));
  return converted;
}

std::expected<std::vector<TopicDto>, Error> try_from_each(std::vector<domain::Topic> topics) {
  std::vector<TopicDto> converted;
  converted.reserve(topics.size());
  for (domain::Topic& topic : topics) {
    auto one = TopicDto::try_from(std::move(topic));
    // The first failing topic discards those already converted: the caller gets the whole list or
    // an error.
    if (!one) return std::unexpected(std::move(one).error());
    converted.push_back(std::move(*one));
  }
  return converted;
}

ThreadDto ThreadDto::from(domain::Thread thread) {
  return {std::move(thread.id), std::move(thread.topic_id), std::move(thread.name),
          thread.created_at};
}

MessageDto MessageDto::from(domain::Message message) {
  MessageDto converted;
  converted.id = std::move(message.id);
  converted.thread_id = std::move(message.thread_id);
  converted.body = std::move(message.body);
  converted.author = std::move(message.author);
  converted.created_at = message.created_at;
  return converted;
}

}  // namespace tessel::dto::topics
