// TopicService, the subjects under discussion in a project: a topic is open or closed with a
// resolution, carries links to other records and a rich-text description. Each read-change-write
// of one topic holds its record key (kind "topic", shared with the node service's topic contexts)
// from the read to the write.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tessel/domain/topic.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class TopicService {
 public:
  // The record-key kind of topics (see Services::lock_record).
  static constexpr std::string_view kLockKind = "topic";

  explicit TopicService(const Services& services) : services_(services) {}

  // Returns the project's topics, oldest first, with empty node and link lists.
  [[nodiscard]] std::expected<std::vector<domain::Topic>, ServiceError> list_by_project(
      std::string_view project_id) const;
  [[nodiscard]] std::expected<domain::Topic, ServiceError> get_by_id(std::string_view id) const;
  // Creates an open topic with the trimmed name and description; refuses an empty name with
  // "topic name cannot be empty" and a project that does not exist with "not found".
  [[nodiscard]] std::expected<domain::Topic, ServiceError> create(
      std::string_view project_id, std::string_view name, std::string_view description) const;
  // Sets the trimmed name and description; returns the topic as stored.
  [[nodiscard]] std::expected<domain::Topic, ServiceError> update(
      std::string_view id, std::string_view name, std::string_view description) const;
  // Closes the topic with `resolution`, as given.
  [[nodiscard]] std::expected<void, ServiceError> close(std::string_view id,
                                                        std::string_view resolution) const;
  // Opens the topic again; its resolution stays.
  [[nodiscard]] std::expected<void, ServiceError> reopen(std::string_view id) const;
  // Replaces the resolution, open or closed.
  [[nodiscard]] std::expected<void, ServiceError> set_resolution(std::string_view id,
                                                                 std::string_view resolution) const;
  // Adds a link to the record `resource_id` of the kind `resource_type` (one of "wiki",
  // "meeting", "actor", "task", "deadline"; else "invalid resource type: {word}") and returns it.
  [[nodiscard]] std::expected<domain::TopicLink, ServiceError> add_link(
      std::string_view topic_id, std::string_view resource_id, std::string_view resource_type,
      std::string_view resource_title) const;
  [[nodiscard]] std::expected<void, ServiceError> remove_link(std::string_view topic_id,
                                                              std::string_view link_id) const;
  // Replaces the topic's rich-text description.
  [[nodiscard]] std::expected<void, ServiceError> save_description_nodes(
      std::string_view id, gocompat::json::RawJson description_nodes) const;
  // Removes the topic's threads with their messages (messages first), then the topic; a failure
  // stops the removal there, so nothing left behind is out of reach.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
