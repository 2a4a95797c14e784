/*
 * Passes each added or removed use of an attachment to the attachment store, keyed by the
 * context's word and id, and turns a store failure into a ReconcilerError built from its message.
 */
#include "app/attachment_links.hpp"

#include "message.hpp"

namespace tessel::state {

std::expected<void, service::ReconcilerError> AttachmentLinks::add_reference(
    std::string_view attachment_id, domain::ContextType context, std::string_view context_id) {
  auto added = files_->add_reference(attachment_id, context.word(), context_id);
  if (!added) return std::unexpected(service::ReconcilerError(message(std::move(added).error())));
  return {};
}

std::expected<std::size_t, service::ReconcilerError> AttachmentLinks::remove_reference(
    std::string_view attachment_id, domain::ContextType context, std::string_view context_id) {
  auto remaining = files_->remove_reference(attachment_id, context.word(), context_id);
  if (!remaining) {
    return std::unexpected(service::ReconcilerError(message(std::move(remaining).error())));
  }
  // The store's number goes back as it came; zero gets no special handling here.
  return *remaining;
}

}  // namespace tessel::state
