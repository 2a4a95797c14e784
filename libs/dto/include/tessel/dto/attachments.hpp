// The transfer records of attachments: one stored file of a project, and one use of an attachment
// by a record, with their conversions from the attachment store's records.
#pragma once

#include <cstdint>

#include "tessel/domain/attachment.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::attachments {

struct AttachmentDto {
  Text id;
  Text project_id;
  Text filename;
  Text mime_type;
  std::int64_t size = 0;  // bytes
  Text sha256;
  GoTime created_at;

  static AttachmentDto from(domain::Attachment attachment);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &AttachmentDto::id), field("projectId", &AttachmentDto::project_id),
        field("filename", &AttachmentDto::filename), field("mimeType", &AttachmentDto::mime_type),
        field("size", &AttachmentDto::size), field("sha256", &AttachmentDto::sha256),
        field("createdAt", &AttachmentDto::created_at));
  }
};

struct AttachmentReferenceDto {
  Text attachment_id;
  Text context_type;  // the context type word as stored
  Text context_id;

  static AttachmentReferenceDto from(domain::AttachmentReference reference);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("attachmentId", &AttachmentReferenceDto::attachment_id),
        field("contextType", &AttachmentReferenceDto::context_type),
        field("contextId", &AttachmentReferenceDto::context_id));
  }
};

}  // namespace tessel::dto::attachments
