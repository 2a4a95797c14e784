/*
 * Declares the attachment commands as one constant table, each row tying a page-facing name and
 * its argument names to an API function. The argument names follow the order of the function's
 * parameters, leaving out the state and the application handle, which the page does not name.
 */
#include "commands/attachments/attachments_commands.hpp"

#include <span>

#include "commands/attachments/attachments_api.hpp"

namespace tessel::commands::attachments {

std::span<const CommandDeclaration> commands() {
  // Static storage keeps the returned span valid after the call. A function pointer carries no
  // parameter names, so the order within the braces matters: swapping "id" and "projectId" would
  // give each text to the other parameter.
  static constexpr CommandDeclaration kCommands[] = {
      command<&attachments_api::upload>("upload_attachment",
                                        {"projectId", "filename", "mimeType", "data"}),
      command<&attachments_api::pick_and_upload>("pick_and_upload_attachment", {"projectId"})
          .documented(
              " A native file picker with the earlier generation's title and no filter; the chosen "
              "file is\n"
              " saved as an attachment; null when cancelled, as the earlier generation answered."),
      command<&attachments_api::get_data_url>("get_attachment_data_url", {"id", "projectId"}),
      command<&attachments_api::get_path>("get_attachment_path", {"id", "projectId"}),
      command<&attachments_api::delete_>("delete_attachment", {"id", "projectId"}),
      command<&attachments_api::list>("list_attachments", {"projectId"}),
      command<&attachments_api::add_reference>("add_attachment_reference",
                                               {"attachmentId", "contextType", "contextId"}),
      command<&attachments_api::remove_reference>("remove_attachment_reference",
                                                  {"attachmentId", "contextType", "contextId"}),
      command<&attachments_api::reference_count>("count_attachment_references", {"attachmentId"}),
      command<&attachments_api::list_references>("list_attachment_references", {"attachmentId"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::attachments
