/*
 * Turns domain attachments and attachment references into their transport records. Each argument
 * is taken by value so its strings can be moved out, and the values are positional, so their order
 * has to match what the records declare.
 */
#include "tessel/dto/attachments.hpp"

#include <utility>

namespace tessel::dto::attachments {

AttachmentDto AttachmentDto::from(domain::Attachment attachment) {
  return {std::move(attachment.id),
          std::move(attachment.project_id),
          std::move(attachment.filename),
          std::move(attachment.mime_type),
          attachment.size,
          std::move(attachment.sha256),
          attachment.created_at};
}

AttachmentReferenceDto AttachmentReferenceDto::from(domain::AttachmentReference reference) {
  return {std::move(reference.attachment_id), std::move(reference.context_type),
          std::move(reference.context_id)};
}

}  // namespace tessel::dto::attachments
