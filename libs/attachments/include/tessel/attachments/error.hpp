// AttachmentError, the one error of the attachment store. Its display text is what a failing
// attachment command shows and what the services print when a reference cannot be kept, so the
// texts are exact: a not-found message, "invalid id {quoted id}", the root that cannot be made or
// listed, or a path, ": " and the cause.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/json/error.hpp"

namespace tessel::attachments {

// The cases of AttachmentError.
struct AttachmentErrorCases {
  struct NotFound {
    std::string message;
    bool operator==(const NotFound&) const = default;
  };
  // An upload whose project id is not one safe path element.
  struct InvalidId {
    std::string id;
    bool operator==(const InvalidId&) const = default;
  };
  struct CreateRoot {
    std::string root;
    file::OsError source;
    bool operator==(const CreateRoot&) const = default;
  };
  struct ReadRoot {
    file::OsError source;
    bool operator==(const ReadRoot&) const = default;
  };
  struct Io {
    std::string path;
    file::OsError source;
    bool operator==(const Io&) const = default;
  };
  struct Decode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Decode&) const = default;
  };
  struct Encode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Encode&) const = default;
  };
  using Variant = std::variant<NotFound, InvalidId, CreateRoot, ReadRoot, Io, Decode, Encode>;
};

class [[nodiscard]] AttachmentError : public base::ErrorOf<AttachmentErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  // "attachment {id} not found": the project's attachment folder is missing or unlistable.
  static AttachmentError not_found(std::string_view attachment_id);
  // "attachment {id} not found in project {project id}".
  static AttachmentError not_found_in_project(std::string_view attachment_id,
                                              std::string_view project_id);
  // "attachment {id} not found in any project".
  static AttachmentError not_found_in_any_project(std::string_view attachment_id);
  // "not found": an upload into a project that does not exist, told as every create under such a
  // project is refused.
  static AttachmentError project_not_found() { return AttachmentError(NotFound{"not found"}); }
  static AttachmentError invalid_id(std::string_view id) {
    return AttachmentError(InvalidId{std::string(id)});
  }
  static AttachmentError create_root(std::string_view root, file::OsError source) {
    return AttachmentError(CreateRoot{std::string(root), source});
  }
  static AttachmentError read_root(file::OsError source) {
    return AttachmentError(ReadRoot{source});
  }
  static AttachmentError io(std::string_view path, file::OsError source) {
    return AttachmentError(Io{std::string(path), source});
  }
  static AttachmentError decode(std::string_view path, gocompat::json::Error source) {
    return AttachmentError(Decode{std::string(path), std::move(source)});
  }
  static AttachmentError encode(std::string_view path, gocompat::json::Error source) {
    return AttachmentError(Encode{std::string(path), std::move(source)});
  }

  // Returns the text users see (see the header comment). Values inside the not-found texts, the
  // invalid id and the root are quoted; the paths of Io, Decode and Encode are not. A path that is
  // not valid UTF-8 shows U+FFFD in place of each ill-formed sequence.
  std::string display() const;
};

}  // namespace tessel::attachments
