// The records of the attachment store: the metadata of one stored file of a project, and one use
// of an attachment by a record.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

struct Attachment {
  std::string id;
  std::string project_id;
  std::string filename;
  std::string mime_type;
  std::int64_t size = 0;  // the content's length in bytes
  std::string sha256;     // the content's SHA-256 digest
  time::GoTime created_at;

  bool operator==(const Attachment&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &Attachment::id), field("projectId", &Attachment::project_id),
        field("filename", &Attachment::filename), field("mimeType", &Attachment::mime_type),
        field("size", &Attachment::size), field("sha256", &Attachment::sha256),
        field("createdAt", &Attachment::created_at));
  }
};

struct AttachmentReference {
  std::string attachment_id;
  std::string context_type;  // a context type word
  std::string context_id;    // the using record's id

  bool operator==(const AttachmentReference&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("attachmentId", &AttachmentReference::attachment_id),
                                         field("contextType", &AttachmentReference::context_type),
                                         field("contextId", &AttachmentReference::context_id));
  }
};

}  // namespace tessel::domain
