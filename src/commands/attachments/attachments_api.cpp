/*
 * Carries out the attachment operations on the file store reached through the application state,
 * and adapts the results for the page: records become DTOs, counts become 32-bit numbers and a
 * content path becomes display text. Both ways of adding a file, bytes from the page or a path on
 * disk, end in one `save` helper that applies the size limit before the store is called. Picking a
 * file builds on the path route. Failures come back as `CommandError`, and nothing is kept here
 * between calls.
 */
#include "commands/attachments/attachments_api.hpp"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "command/api_outcome.hpp"
#include "command/pickers.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/service/media_type.hpp"
#include "tessel/store/error.hpp"

namespace tessel::attachments_api {
namespace {

// Requires the state to hold a file store, since the result of `files()` is dereferenced as it is.
// Every function here that needs the store reaches it through this one.
attachments::FileStore& files(state::AppState& state) { return *state.files(); }

std::expected<AttachmentDto, CommandError> save(state::AppState& state, std::string_view project_id,
                                                std::string_view filename,
                                                std::string_view mime_type,
                                                std::string_view content) {
  // The limit is inclusive: with 100 MiB, content of 104,857,600 bytes goes on to the store and
  // 104,857,601 bytes are refused.
  if (content.size() > kMaxAttachmentBytes)
    return std::unexpected(CommandError::refused(std::string(kTooLarge)));
  return as_dto<AttachmentDto>(files(state).save(project_id, filename, mime_type, content));
}

// Returns `count` as the page's 32-bit count, or the refusal of one too large for it.
std::expected<std::int32_t, CommandError> page_count(
    std::expected<std::size_t, attachments::AttachmentError> count) {
  if (!count) return std::unexpected(std::move(count).error());
  // The 32-bit maximum is widened so that both sides of the comparison are unsigned. A count of
  // 2,147,483,647 passes; 2,147,483,648 is refused, as the cast below would turn it into a
  // negative number.
  if (*count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::unexpected(
        CommandError::refused(fmt::format("reference count {} is too large", *count)));
  }
  return static_cast<std::int32_t>(*count);
}

}  // namespace

std::expected<AttachmentDto, CommandError> upload(state::AppState& state, std::string project_id,
                                                  std::string filename, std::string mime_type,
                                                  std::vector<std::uint8_t> data) {
  // The view looks at the bytes in place without copying them, so `data` must live until `save`
  // returns, which it does as a parameter.
  const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
  return save(state, project_id, filename, mime_type, content);
}

std::expected<AttachmentDto, CommandError> upload_file(state::AppState& state,
                                                       std::string project_id, std::string path) {
  // The display form serves the error message, the stored name and the extension. The file itself
  // is opened with the original bytes of `path`, so a change made for display cannot lead to
  // another file.
  const std::string text = store::display_path(path);
  auto content = state.file_system().read_file(path, kMaxAttachmentBytes);
  if (!content) {
    // A file over the limit gets the same wording as an oversized upload; any other read failure
    // names the path and carries its cause.
    if (content.error().is_too_large())
      return std::unexpected(CommandError::refused(std::string(kTooLarge)));
    return std::unexpected(CommandError::refused(fmt::format("open {}", text), content.error()));
  }
  // Following Go's filepath rules, "/docs/report.pdf" gives the name "report.pdf" and the
  // extension ".pdf", with its dot.
  const std::string filename(gocompat::filepath::base(text));
  const std::string mime_type = service::media_type::media_type(gocompat::filepath::ext(text));
  return save(state, project_id, filename, mime_type, *content);
}

std::expected<std::optional<AttachmentDto>, CommandError> pick_and_upload(AppHandle& app,
                                                                          state::AppState& state,
                                                                          std::string project_id) {
  auto path = commands::pick_file_titled(app, "Choose file to attach", std::nullopt);
  if (!path) return std::unexpected(std::move(path).error());
  // Cancelling is a success without a value, which keeps it apart from a picker failure.
  if (!*path) return std::nullopt;
  auto attachment = upload_file(state, std::move(project_id), std::move(**path));
  if (!attachment) return std::unexpected(std::move(attachment).error());
  return std::move(*attachment);
}

std::expected<std::string, CommandError> get_data_url(state::AppState& state, std::string id,
                                                      std::string project_id) {
  return files(state).get_data_url(id, project_id);
}

std::expected<std::string, CommandError> get_path(state::AppState& state, std::string id,
                                                  std::string project_id) {
  auto path = files(state).get_path(id, project_id);
  if (!path) return path;
  // The page gets the same display form that `upload_file` uses for names and messages.
  return store::display_path(*path);
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id,
                                          std::string project_id) {
  return files(state).remove(id, project_id);
}

std::expected<std::vector<AttachmentDto>, CommandError> list(state::AppState& state,
                                                             std::string project_id) {
  return as_dtos<AttachmentDto>(files(state).list_by_project(project_id));
}

std::expected<void, CommandError> add_reference(state::AppState& state, std::string attachment_id,
                                                std::string context_type, std::string context_id) {
  return files(state).add_reference(attachment_id, context_type, context_id);
}

std::expected<std::int32_t, CommandError> remove_reference(state::AppState& state,
                                                           std::string attachment_id,
                                                           std::string context_type,
                                                           std::string context_id) {
  // The store answers with the references left after the removal, and that number passes the same
  // range check as a plain count.
  return page_count(files(state).remove_reference(attachment_id, context_type, context_id));
}

std::expected<std::int32_t, CommandError> reference_count(state::AppState& state,
                                                          std::string attachment_id) {
  return page_count(files(state).reference_count(attachment_id));
}

std::expected<std::vector<AttachmentReferenceDto>, CommandError> list_references(
    state::AppState& state, std::string attachment_id) {
  return as_dtos<AttachmentReferenceDto>(files(state).list_references(attachment_id));
}

}  // namespace tessel::attachments_api
