/*
 * Creates, edits, links and deletes topics. Changes to name, state and resolution run as callbacks
 * through edit_record under one lock kind, and they set updated_at from the clock. Saving the
 * description compares the files embedded before and after, and offers those that dropped out for
 * release. Deletion works from the bottom up: the threads with their messages first, then the
 * topic, with the files embedded in its description and content collected for release.
 */
#include "tessel/service/topics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "delete_releasing.hpp"
#include "existing_project.hpp"
#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/nesting.hpp"
#include "tessel/service/content_bounds.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/threads.hpp"
#include "tessel/service/trim.hpp"

namespace tessel::service {
namespace {

using domain::TopicState;

constexpr std::string_view kEmptyTopicName = "topic name cannot be empty";

}  // namespace

std::expected<std::vector<domain::Topic>, ServiceError> TopicService::list_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::Topic> topics,
             services_.repositories().topics().list_by_project(project_id));
  return topics;
}

std::expected<domain::Topic, ServiceError> TopicService::get_by_id(std::string_view id) const {
  TESSEL_TRY(domain::Topic topic, services_.repositories().topics().get_by_id(id));
  return topic;
}

std::expected<domain::Topic, ServiceError> TopicService::create(
    std::string_view project_id, std::string_view name, std::string_view description) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyTopicName));
  // hold is a named local so that it lives until create has returned. The name is checked first,
  // so a bad name fails without a look at the project.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  domain::Topic topic;
  topic.id = services_.ids().new_id();
  topic.project_id = std::string(project_id);
  topic.name = std::move(trimmed);
  topic.description = std::string(trim_white_space(description));
  topic.state = domain::Closed<TopicState>::from(TopicState::kOpen);
  topic.created_at = services_.clock().now();
  // Copied rather than read from the clock again, so a new topic starts with two equal times.
  topic.updated_at = topic.created_at;
  TESSEL_TRY(domain::Topic stored, services_.repositories().topics().create(std::move(topic)));
  return stored;
}

std::expected<domain::Topic, ServiceError> TopicService::update(
    std::string_view id, std::string_view name, std::string_view description) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyTopicName));
  // Name, description and time change together in one edit. A description that is empty after
  // trimming is accepted, unlike an empty name.
  return edit_record(services_, kLockKind, services_.repositories().topics(), id,
                     [&](domain::Topic& topic) {
                       // trimmed is moved out, which relies on edit_record running the callback no
                       // more than once.
                       topic.name = std::move(trimmed);
                       topic.description = std::string(trim_white_space(description));
                       topic.updated_at = services_.clock().now();
                     });
}

std::expected<void, ServiceError> TopicService::close(std::string_view id,
                                                      std::string_view resolution) const {
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().topics(), id,
                              [&](domain::Topic& topic) {
                                // The current state is not examined, so closing a closed topic
                                // again replaces its resolution and time. An empty resolution
                                // overwrites an earlier text too.
                                topic.state = domain::Closed<TopicState>::from(TopicState::kClosed);
                                topic.resolution = std::string(resolution);
                                topic.updated_at = services_.clock().now();
                              }));
  return {};
}

// The resolution is left in place, so a reopened topic still carries the text it was closed with.
std::expected<void, ServiceError> TopicService::reopen(std::string_view id) const {
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().topics(), id,
                              [&](domain::Topic& topic) {
                                topic.state = domain::Closed<TopicState>::from(TopicState::kOpen);
                                topic.updated_at = services_.clock().now();
                              }));
  return {};
}

std::expected<void, ServiceError> TopicService::set_resolution(std::string_view id,
                                                               std::string_view resolution) const {
  // The state is neither read nor changed, so an open topic can be given a resolution too.
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().topics(), id,
                              [&](domain::Topic& topic) {
                                topic.resolution = std::string(resolution);
                                topic.updated_at = services_.clock().now();
                              }));
  return {};
}

std::expected<domain::TopicLink, ServiceError> TopicService::add_link(
    std::string_view topic_id, std::string_view resource_id, std::string_view resource_type,
    std::string_view resource_title) const {
  // An unknown type is refused before an id is made, and the message quotes the word that was
  // given.
  const auto type = domain::TopicLinkType::parse(resource_type);
  if (!type) {
    return std::unexpected(
        ServiceError::invalid(fmt::format("invalid resource type: {}", resource_type)));
  }
  domain::TopicLink link{.id = services_.ids().new_id(),
                         .topic_id = std::string(topic_id),
                         .resource_id = std::string(resource_id),
                         .resource_type = domain::Closed<domain::TopicLinkType>::from(*type),
                         .resource_title = std::string(resource_title)};
  // link is passed on and then returned as built here, so the caller learns the new id without a
  // second read.
  TESSEL_TRY_VOID(services_.repositories().topics().add_link(link));
  return link;
}

std::expected<void, ServiceError> TopicService::remove_link(std::string_view topic_id,
                                                            std::string_view link_id) const {
  TESSEL_TRY_VOID(services_.repositories().topics().remove_link(topic_id, link_id));
  return {};
}

std::expected<void, ServiceError> TopicService::save_description_nodes(
    std::string_view id, gocompat::json::RawJson description_nodes) const {
  // Without bytes there is no text to check, and the save below still runs. A refusal returns
  // before the lock is taken.
  if (description_nodes.bytes()) {
    if (auto refusal = content_text_refusal(*description_nodes.bytes())) {
      return std::unexpected(ServiceError::invalid(std::move(*refusal)));
    }
  }
  // The description and the content nodes are one record: a file the description stops
  // embedding is released only when no node shows it either. The record's key is held from the
  // read to the release, as a content change holds it.
  AttachmentReconciler* reconciler = services_.attachments();
  const auto guard =
      services_.lock_record(domain::ContextType(domain::ContextType::kTopic).word(), id);
  std::vector<std::string> before;
  if (reconciler != nullptr) {
    // The old description must be read ahead of the save that replaces it. If the topic cannot be
    // read, before stays empty and nothing is released later.
    if (auto topic = services_.repositories().topics().get_by_id(id)) {
      if (const auto description = topic->description_nodes.bytes()) {
        before = attachments::document_ids(*description);
      }
    }
  }
  // Worked out before description_nodes is moved into the save, after which its bytes can no
  // longer be relied on.
  const std::vector<std::string> after = reconciler != nullptr && description_nodes.bytes()
                                             ? attachments::document_ids(*description_nodes.bytes())
                                             : std::vector<std::string>{};
  TESSEL_TRY_VOID(
      services_.repositories().topics().save_description_nodes(id, std::move(description_nodes)));
  std::vector<std::string> released;
  // set_difference needs both lists in ascending order, so this rests on document_ids returning
  // sorted ids. With before {a, b, c} and after {b, d} it yields {a, c}; the new d plays no part.
  std::ranges::set_difference(before, after, std::back_inserter(released));
  // released can hold something only if reconciler is not null, because before is filled under
  // that condition. That is why the pointer is used below without another test.
  if (!released.empty()) {
    // This second read supplies the content nodes. If it fails, the references stay as they are
    // and the save still counts as a success.
    if (auto topic = services_.repositories().topics().get_by_id(id)) {
      attachments::remove_released_references(*reconciler, released, topic->nodes,
                                              domain::ContextType::kTopic, id, after);
    }
  }
  return {};
}

std::expected<void, ServiceError> TopicService::delete_(std::string_view id) const {
  // The threads go first, each with its messages, so that a failure part way leaves everything
  // not yet removed still reachable from the topic. A topic that no project holds has no threads
  // to list; its own removal then says so.
  auto threads = services_.repositories().threads().list_by_topic(id);
  // A Refused listing is let through and leaves the loop nothing to run over. Other errors stop
  // here, before any thread is removed.
  if (!threads && !threads.error().is<store::StoreError::Refused>()) {
    return std::unexpected(ServiceError(std::move(threads).error()));
  }
  const ThreadService thread_service(services_);
  for (const domain::Thread& thread : threads.value_or(std::vector<domain::Thread>{})) {
    // Going through the thread service takes each thread's messages and their attachment
    // references along.
    if (auto deleted = thread_service.delete_(thread.id); !deleted) {
      // A thread removed meanwhile is as good as removed here.
      const auto* failure = deleted.error().get_if<ServiceError::Store>();
      // failure is null for an error that is not from the store, and that error is returned as
      // well. Threads deleted before it stay deleted, and the topic is still there.
      if (failure == nullptr || !failure->error.is<store::StoreError::NotFound>()) return deleted;
    }
  }
  const store::TopicRepository& topics = services_.repositories().topics();
  // The page records the references of a topic's description and content itself, for every node.
  return delete_releasing(
      services_, domain::ContextType::kTopic, id,
      [&] {
        // Both sources of ids are in the topic record, so this has to run while it exists. A
        // failed read gives an empty list, not an error.
        auto topic = topics.get_by_id(id);
        if (!topic) return std::vector<std::string>{};
        std::vector<std::string> held = attachments::embedded_ids(topic->nodes);
        if (const auto description = topic->description_nodes.bytes()) {
          std::vector<std::string> described = attachments::document_ids(*description);
          held.insert(held.end(), described.begin(), described.end());
          // A file may be embedded in both the content and the description. unique drops only
          // neighbouring duplicates, hence the sort: {b, c, a, b} becomes {a, b, b, c} and then
          // {a, b, c}.
          std::ranges::sort(held);
          held.erase(std::unique(held.begin(), held.end()), held.end());
        }
        return held;
      },
      [&] { return topics.delete_(id); });
}

}  // namespace tessel::service
