// The attachment operations behind the attachment commands, over the state's attachment store:
// store bytes sent by the page or a file chosen on disk (each at most kMaxAttachmentBytes), reach
// a stored file as a path or a data URL, list and delete attachments, and keep the references
// that records hold on them. An attachment is always found by its exact id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/native_pickers.hpp"
#include "tessel/attachments/filestore.hpp"
#include "tessel/dto/attachments.hpp"

namespace tessel::attachments_api {

using dto::attachments::AttachmentDto;
using dto::attachments::AttachmentReferenceDto;

// The largest content stored as one attachment (100 MiB), the attachment store's own bound.
inline constexpr std::size_t kMaxAttachmentBytes = attachments::kMaxContentBytes;
// The refusal of a larger upload or chosen file.
inline constexpr std::string_view kTooLarge = "attachment is too large (max 100 MB)";

// Stores `data` in the project under the name and media type as sent; content the project holds
// already answers the existing attachment.
[[nodiscard]] std::expected<AttachmentDto, CommandError> upload(state::AppState& state,
                                                                std::string project_id,
                                                                std::string filename,
                                                                std::string mime_type,
                                                                std::vector<std::uint8_t> data);

// Stores the file at `path` (bytes as the picker gave them) under its last path element, with
// the media type its extension names ("application/octet-stream" for none or an unknown one).
[[nodiscard]] std::expected<AttachmentDto, CommandError> upload_file(state::AppState& state,
                                                                     std::string project_id,
                                                                     std::string path);

// Asks for one file with the title "Choose file to attach" and no filter, and stores it as
// upload_file does; none when the person cancels.
[[nodiscard]] std::expected<std::optional<AttachmentDto>, CommandError> pick_and_upload(
    AppHandle& app, state::AppState& state, std::string project_id);

// Returns "data:{media type};base64,{content}" of the project's attachment.
[[nodiscard]] std::expected<std::string, CommandError> get_data_url(state::AppState& state,
                                                                    std::string id,
                                                                    std::string project_id);

// Returns the path of the attachment's content file as text.
[[nodiscard]] std::expected<std::string, CommandError> get_path(state::AppState& state,
                                                                std::string id,
                                                                std::string project_id);

// Removes the attachment with its references; one that is not there is success.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id,
                                                        std::string project_id);

// Returns the project's attachments, oldest first.
[[nodiscard]] std::expected<std::vector<AttachmentDto>, CommandError> list(state::AppState& state,
                                                                           std::string project_id);

// Records that the context uses the attachment (once per context type and id, stored as sent).
[[nodiscard]] std::expected<void, CommandError> add_reference(state::AppState& state,
                                                              std::string attachment_id,
                                                              std::string context_type,
                                                              std::string context_id);

// Drops the reference and returns how many remain; the attachment goes with its last one.
[[nodiscard]] std::expected<std::int32_t, CommandError> remove_reference(state::AppState& state,
                                                                         std::string attachment_id,
                                                                         std::string context_type,
                                                                         std::string context_id);

// Returns how many references the attachment has.
[[nodiscard]] std::expected<std::int32_t, CommandError> reference_count(state::AppState& state,
                                                                        std::string attachment_id);

// Returns the attachment's references in the order they were added.
[[nodiscard]] std::expected<std::vector<AttachmentReferenceDto>, CommandError> list_references(
    state::AppState& state, std::string attachment_id);

}  // namespace tessel::attachments_api
