/*
 * Manages threads and their messages, and keeps attachment references in step with message bodies.
 * References are added after a message is stored and released after it is deleted, under the
 * message's own id and the topic context type. Deleting a thread removes its messages one by one
 * before the thread itself. The reconciler may be null, in which case the reference steps are
 * skipped and the storage steps stay the same.
 */
#include "tessel/service/threads.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/service/attachments.hpp"
#include "tessel/service/names.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;

// Releases the attachments the deleted message `id` embedded in `body`.
void release_message_attachments(AttachmentReconciler& reconciler, std::string_view body,
                                 std::string_view id) {
  // The ids come from the body text, so the caller must have kept the body from before the
  // deletion. add_message records them with the same context type and message id, which lets the
  // two match.
  attachments::remove_references(reconciler, attachments::collect_message_attachment_ids(body),
                                 ContextType::kTopic, id);
}

}  // namespace

std::expected<std::vector<domain::Thread>, ServiceError> ThreadService::list_by_topic(
    std::string_view topic_id) const {
  TESSEL_TRY(std::vector<domain::Thread> threads,
             services_.repositories().threads().list_by_topic(topic_id));
  return threads;
}

std::expected<domain::Thread, ServiceError> ThreadService::create(std::string_view topic_id,
                                                                  std::string_view name) const {
  domain::Thread thread{.id = services_.ids().new_id(),
                        .topic_id = std::string(topic_id),
                        .name = std::string(name),
                        .created_at = {}};
  // The caller gets the record that the repository returns, not the one built here with an empty
  // created_at.
  TESSEL_TRY(domain::Thread stored, services_.repositories().threads().create(std::move(thread)));
  return stored;
}

std::expected<void, ServiceError> ThreadService::rename(std::string_view id,
                                                        std::string_view name) const {
  // Checked before the repository call, so a refused name leaves the stored one in place.
  TESSEL_TRY(const std::string trimmed, required_name(name, kEmptyName));
  TESSEL_TRY_VOID(services_.repositories().threads().rename(id, trimmed));
  return {};
}

std::expected<void, ServiceError> ThreadService::delete_(std::string_view id) const {
  const store::MessageRepository& messages = services_.repositories().messages();
  // The messages go first, so that a failure part way leaves each one still under its thread.
  // A thread that no project holds has none to list; its own removal then says so.
  auto listed = messages.list_by_thread(id);
  // A Refused listing is let through; any other error ends the deletion before anything has been
  // removed.
  if (!listed && !listed.error().is<store::StoreError::Refused>()) {
    return std::unexpected(ServiceError(std::move(listed).error()));
  }
  AttachmentReconciler* reconciler = services_.attachments();
  // After a Refused listing, value_or gives an empty vector, so the loop does nothing and the
  // thread's own deletion decides the result.
  for (const domain::Message& message : listed.value_or(std::vector<domain::Message>{})) {
    auto deleted = messages.delete_(message.id);
    if (!deleted) {
      // A message gone since the listing is passed over, along with its release. Any other failure
      // returns with the thread still in place.
      if (deleted.error().is<store::StoreError::NotFound>()) continue;
      return std::unexpected(ServiceError(std::move(deleted).error()));
    }
    if (reconciler != nullptr) release_message_attachments(*reconciler, message.body, message.id);
  }
  TESSEL_TRY_VOID(services_.repositories().threads().delete_(id));
  return {};
}

std::expected<std::vector<domain::Message>, ServiceError> ThreadService::list_messages(
    std::string_view thread_id) const {
  TESSEL_TRY(std::vector<domain::Message> messages,
             services_.repositories().messages().list_by_thread(thread_id));
  return messages;
}

std::expected<domain::Message, ServiceError> ThreadService::add_message(
    std::string_view thread_id, std::string_view body,
    const std::optional<std::string>& author) const {
  domain::Message message{.id = services_.ids().new_id(),
                          .thread_id = std::string(thread_id),
                          .body = std::string(body),
                          .author = author,
                          .created_at = {}};
  TESSEL_TRY(domain::Message stored,
             services_.repositories().messages().create(std::move(message)));
  // Body and id are read from stored, so the references match what was saved.
  if (AttachmentReconciler* reconciler = services_.attachments()) {
    attachments::add_references(*reconciler,
                                attachments::collect_message_attachment_ids(stored.body),
                                ContextType::kTopic, stored.id);
  }
  return stored;
}

std::expected<void, ServiceError> ThreadService::delete_message(std::string_view id) const {
  std::string body;
  AttachmentReconciler* reconciler = services_.attachments();
  if (reconciler != nullptr) {
    // The body cannot be read after the deletion, so it is fetched first, and only if a reconciler
    // will use it. If this read fails, body stays empty and the deletion is still attempted.
    if (auto message = services_.repositories().messages().get_by_id(id)) {
      body = std::move(message->body);
    }
  }
  TESSEL_TRY_VOID(services_.repositories().messages().delete_(id));
  // A failed deletion has already returned, so a message that remains keeps its references.
  if (reconciler != nullptr) release_message_attachments(*reconciler, body, id);
  return {};
}

}  // namespace tessel::service
