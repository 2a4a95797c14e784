// ThreadService, the discussion threads under a topic and their messages. The attachments a
// message's body embeds are referenced under the context type topic with the message's own id:
// after the message is stored, and released only after it has been deleted.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/thread.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class ThreadService {
 public:
  explicit ThreadService(const Services& services) : services_(services) {}

  // Returns the topic's threads, oldest first.
  [[nodiscard]] std::expected<std::vector<domain::Thread>, ServiceError> list_by_topic(
      std::string_view topic_id) const;
  // Creates a thread named as given (not trimmed) in the project that holds the topic.
  [[nodiscard]] std::expected<domain::Thread, ServiceError> create(std::string_view topic_id,
                                                                   std::string_view name) const;
  // Gives the thread the trimmed name; refuses an empty one with "name cannot be empty".
  [[nodiscard]] std::expected<void, ServiceError> rename(std::string_view id,
                                                         std::string_view name) const;
  // Removes the thread's messages, each releasing its attachments, and then the thread; a failure
  // stops the removal there, so nothing left behind is out of reach.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;
  // Returns the thread's messages, oldest first.
  [[nodiscard]] std::expected<std::vector<domain::Message>, ServiceError> list_messages(
      std::string_view thread_id) const;
  // Stores a message and then references the attachments its body embeds.
  [[nodiscard]] std::expected<domain::Message, ServiceError> add_message(
      std::string_view thread_id, std::string_view body,
      const std::optional<std::string>& author) const;
  // Deletes a message and then releases the attachments its body embedded.
  [[nodiscard]] std::expected<void, ServiceError> delete_message(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
