/*
 * Turns each store failure into its exact text. The not-found factories quote and format their ids
 * at once, so that case carries a finished message; the other cases keep their values, and display
 * formats them when it is asked.
 */
#include "tessel/attachments/error.hpp"

#include <fmt/format.h>

#include "tessel/gocompat/quote.hpp"
#include "tessel/store/error.hpp"

namespace tessel::attachments {

using gocompat::quote;
using store::display_path;

AttachmentError AttachmentError::not_found(std::string_view attachment_id) {
  return AttachmentError(NotFound{fmt::format("attachment {} not found", quote(attachment_id))});
}

AttachmentError AttachmentError::not_found_in_project(std::string_view attachment_id,
                                                      std::string_view project_id) {
  return AttachmentError(NotFound{fmt::format("attachment {} not found in project {}",
                                              quote(attachment_id), quote(project_id))});
}

AttachmentError AttachmentError::not_found_in_any_project(std::string_view attachment_id) {
  return AttachmentError(
      NotFound{fmt::format("attachment {} not found in any project", quote(attachment_id))});
}

std::string AttachmentError::display() const {
  // One overload per alternative of Variant. std::visit does not compile when an alternative has
  // no overload here, so a new case needs its text before it builds.
  struct Display {
    std::string operator()(const NotFound& not_found) const { return not_found.message; }
    std::string operator()(const InvalidId& invalid) const {
      return fmt::format("invalid id {}", quote(invalid.id));
    }
    std::string operator()(const CreateRoot& create) const {
      // display_path runs before quote, so the quotes go around the text already made fit to show,
      // not around the raw path.
      return fmt::format("attachments: create root {}: {}", quote(display_path(create.root)),
                         create.source.display());
    }
    // This case stores no path, so the text names the root in general and the cause alone tells
    // what went wrong.
    std::string operator()(const ReadRoot& read) const {
      return fmt::format("attachments: read root: {}", read.source.display());
    }
    std::string operator()(const Io& io) const {
      return fmt::format("{}: {}", display_path(io.path), io.source.display());
    }
    std::string operator()(const Decode& decode) const {
      return fmt::format("{}: {}", display_path(decode.path), decode.source.display());
    }
    std::string operator()(const Encode& encode) const {
      return fmt::format("{}: {}", display_path(encode.path), encode.source.display());
    }
  };
  return std::visit(Display{}, value());
}

}  // namespace tessel::attachments
