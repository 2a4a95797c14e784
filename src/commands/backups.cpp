/*
 * Answers the backup requests by reading the named arguments and handing them to the backup
 * operations; the first bad argument ends the request. Results that are plain text pass through
 * `as_text` first. Saving the folder differs: it changes the settings store directly and resolves
 * the request itself.
 */
#include "commands/backups.hpp"

#include "backups_api.hpp"
#include "command/answer.hpp"
#include "commands/pickers.hpp"
#include "message.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::commands::backups {
namespace {

// Returns the outcome with its text written as the page writes texts.
std::expected<dto::Text, std::string> as_text(std::expected<std::string, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome).error());
  return dto::Text(std::move(*outcome));
}

}  // namespace

void create_backup(CommandRequest request) {
  answer(request, as_text(backups_api::create(request.state())));
}

void list_backups(CommandRequest request) { answer(request, backups_api::list(request.state())); }

void delete_backup(CommandRequest request) {
  auto filename = request.get<std::string>("filename");
  if (!filename) return request.reject(std::move(filename).error());
  answer(request, backups_api::delete_backup(request.state(), std::move(*filename)));
}

void rename_backup(CommandRequest request) {
  auto old_filename = request.get<std::string>("oldFilename");
  if (!old_filename) return request.reject(std::move(old_filename).error());
  // Both names are read before the rename starts, so a bad new name leaves the archive as it is.
  auto new_filename = request.get<std::string>("newFilename");
  if (!new_filename) return request.reject(std::move(new_filename).error());
  answer(request,
         backups_api::rename(request.state(), std::move(*old_filename), std::move(*new_filename)));
}

void restore_backup(CommandRequest request) {
  auto filename = request.get<std::string>("filename");
  if (!filename) return request.reject(std::move(filename).error());
  answer(request, backups_api::restore(request.state(), std::move(*filename)));
}

void pick_backups_folder(CommandRequest request) {
  answer(request, as_text(pick_folder_titled(request.app(), "Select backups folder")));
}

void save_backups_dir(CommandRequest request) {
  auto path = request.get<std::string>("path");
  if (!path) return request.reject(std::move(path).error());
  // The callback sets one field and leaves the other settings alone. It captures `path` by
  // reference and moves the text out, so `path` must not be used after this call.
  auto saved = request.state().settings().update(
      [&path](settings::Config& config) { config.backups_dir = std::move(*path); });
  if (!saved) return request.reject(message(std::move(saved).error()));
  request.resolve("null");
}

}  // namespace tessel::commands::backups
