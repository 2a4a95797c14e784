// A discussion thread under a topic, and the messages of a thread; both are filed in the project
// that holds the topic.
#pragma once

#include <optional>
#include <string>

#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

struct Thread {
  std::string id;
  std::string topic_id;
  std::string name;
  time::GoTime created_at;

  bool operator==(const Thread&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &Thread::id), field("topicId", &Thread::topic_id), field("name", &Thread::name),
        field("createdAt", &Thread::created_at));
  }
};

struct Message {
  std::string id;
  std::string thread_id;
  std::string body;
  std::optional<std::string> author;
  time::GoTime created_at;

  bool operator==(const Message&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Message::id), field("threadId", &Message::thread_id),
        field("body", &Message::body), field("author", &Message::author, kOmitWhenAbsent),
        field("createdAt", &Message::created_at));
  }
};

}  // namespace tessel::domain
