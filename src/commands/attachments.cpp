/*
 * Turns page requests about attachments into calls on the attachment operations. Each handler
 * reads its arguments by name, rejects the request at the first one that fails, moves the values
 * into an operation on the shared state and hands the outcome to `answer`. Two helpers read the
 * argument groups that several handlers share. The picker handler can also end early, with nothing
 * stored, when no file is chosen.
 */
#include "commands/attachments.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attachments_api.hpp"
#include "command/answer.hpp"
#include "commands/pickers.hpp"

namespace tessel::commands::attachments {
namespace {

// The two arguments that name one stored attachment: "id" and "projectId".
struct AttachmentKey {
  std::string id;
  std::string project_id;
};

// Reads "id" before "projectId": if both are bad, the error for "id" is returned and the other
// argument is not read.
std::expected<AttachmentKey, std::string> attachment_key(const CommandRequest& request) {
  auto id = request.get<std::string>("id");
  if (!id) return std::unexpected(std::move(id).error());
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return std::unexpected(std::move(project_id).error());
  return AttachmentKey{std::move(*id), std::move(*project_id)};
}

// The three arguments that name one reference: "attachmentId", "contextType" and "contextId".
struct ReferenceKey {
  std::string attachment_id;
  std::string context_type;
  std::string context_id;
};

// Reads the arguments in the order of the fields and stops at the first error, so a returned key
// has all three parts taken from the request.
std::expected<ReferenceKey, std::string> reference_key(const CommandRequest& request) {
  auto attachment_id = request.get<std::string>("attachmentId");
  if (!attachment_id) return std::unexpected(std::move(attachment_id).error());
  auto context_type = request.get<std::string>("contextType");
  if (!context_type) return std::unexpected(std::move(context_type).error());
  auto context_id = request.get<std::string>("contextId");
  if (!context_id) return std::unexpected(std::move(context_id).error());
  return ReferenceKey{std::move(*attachment_id), std::move(*context_type), std::move(*context_id)};
}

}  // namespace

// All four arguments are read before the store is reached, so a bad one stores nothing. The bytes
// come last, so a request with a bad name or type is rejected before they are read out.
void upload_attachment(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  auto filename = request.get<std::string>("filename");
  if (!filename) return request.reject(filename.error());
  auto mime_type = request.get<std::string>("mimeType");
  if (!mime_type) return request.reject(mime_type.error());
  auto data = request.get<std::vector<std::uint8_t>>("data");
  if (!data) return request.reject(data.error());
  answer(request,
         attachments_api::upload(request.state(), std::move(*project_id), std::move(*filename),
                                 std::move(*mime_type), std::move(*data)));
}

// The project is read before the picker opens, so a bad request is rejected without showing a
// dialog.
void pick_and_upload_attachment(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  auto path = pick_file_titled(request.app(), "Choose file to attach", std::nullopt);
  if (!path) return request.reject(path.error());
  // `path` holds an optional inside an expected: `*path` is the choice and `**path` the text. No
  // choice is a normal end, so the request is resolved with null instead of being rejected.
  if (!*path) return request.resolve("null");
  answer(request,
         attachments_api::upload_file(request.state(), std::move(*project_id), std::move(**path)));
}

void get_attachment_data_url(CommandRequest request) {
  auto key = attachment_key(request);
  // The helper returns its error and leaves the request alone, so each caller has to reject and
  // return before it touches the key.
  if (!key) return request.reject(key.error());
  // The two moves take different fields of the key, so the order in which the arguments are
  // evaluated does not matter.
  answer(request, attachments_api::get_data_url(request.state(), std::move(key->id),
                                                std::move(key->project_id)));
}

void get_attachment_path(CommandRequest request) {
  auto key = attachment_key(request);
  if (!key) return request.reject(key.error());
  answer(request, attachments_api::get_path(request.state(), std::move(key->id),
                                            std::move(key->project_id)));
}

void delete_attachment(CommandRequest request) {
  auto key = attachment_key(request);
  if (!key) return request.reject(key.error());
  // The operation's name ends in an underscore because `delete` is a C++ keyword.
  answer(request,
         attachments_api::delete_(request.state(), std::move(key->id), std::move(key->project_id)));
}

void list_attachments(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  answer(request, attachments_api::list(request.state(), std::move(*project_id)));
}

void add_attachment_reference(CommandRequest request) {
  auto key = reference_key(request);
  if (!key) return request.reject(key.error());
  answer(request,
         attachments_api::add_reference(request.state(), std::move(key->attachment_id),
                                        std::move(key->context_type), std::move(key->context_id)));
}

// Uses the same key as the adding handler, so a reference is removed by naming the same three
// values that added it.
void remove_attachment_reference(CommandRequest request) {
  auto key = reference_key(request);
  if (!key) return request.reject(key.error());
  answer(request, attachments_api::remove_reference(request.state(), std::move(key->attachment_id),
                                                    std::move(key->context_type),
                                                    std::move(key->context_id)));
}

// Takes the attachment's id alone; no project is needed to count references.
void count_attachment_references(CommandRequest request) {
  auto attachment_id = request.get<std::string>("attachmentId");
  if (!attachment_id) return request.reject(attachment_id.error());
  answer(request, attachments_api::reference_count(request.state(), std::move(*attachment_id)));
}

void list_attachment_references(CommandRequest request) {
  auto attachment_id = request.get<std::string>("attachmentId");
  if (!attachment_id) return request.reject(attachment_id.error());
  answer(request, attachments_api::list_references(request.state(), std::move(*attachment_id)));
}

}  // namespace tessel::commands::attachments
