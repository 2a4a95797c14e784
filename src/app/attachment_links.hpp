// AttachmentLinks: the application's attachment reconciler. When rich-text content changes, the
// services report here which records start or stop using an attachment, and the attachment store
// counts those uses under the context type's word ("wiki", "meeting", "task", "project", "topic",
// "standup"). A failure carries the attachment store's text unchanged.
#pragma once

#include <memory>

#include "tessel/attachments/filestore.hpp"
#include "tessel/service/attachment_reconciler.hpp"

namespace tessel::state {

class AttachmentLinks final : public service::AttachmentReconciler {
 public:
  explicit AttachmentLinks(std::shared_ptr<attachments::FileStore> files)
      : files_(std::move(files)) {}

  std::expected<void, service::ReconcilerError> add_reference(std::string_view attachment_id,
                                                              domain::ContextType context,
                                                              std::string_view context_id) override;
  std::expected<std::size_t, service::ReconcilerError> remove_reference(
      std::string_view attachment_id, domain::ContextType context,
      std::string_view context_id) override;

 private:
  std::shared_ptr<attachments::FileStore> files_;
};

}  // namespace tessel::state
