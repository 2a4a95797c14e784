#include "commands/backups/backups_api.hpp"

#include <utility>

#include "command/command_error.hpp"
#include "command/pickers.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/catalogue.hpp"
#include "tessel/settings/config.hpp"

namespace tessel::backups_api {

namespace catalogue = migration::catalogue;

namespace {

// Returns the outcome with its text written as the page writes texts.
template <typename Error>
std::expected<dto::Text, CommandError> as_text(std::expected<std::string, Error> outcome) {
  if (!outcome) return std::unexpected(CommandError(std::move(outcome).error()));
  return dto::Text(std::move(*outcome));
}

}  // namespace

std::expected<std::vector<dto::data::BackupInfoDto>, CommandError> list(state::AppState& state) {
  auto listed = catalogue::list(state.migration_environment());
  if (!listed) return std::unexpected(std::move(listed).error());
  std::vector<dto::data::BackupInfoDto> infos;
  infos.reserve(listed->size());
  for (catalogue::BackupInfo& one : *listed) {
    std::optional<dto::Text> unrestorable;
    if (one.unrestorable) unrestorable = dto::Text(std::move(*one.unrestorable));
    infos.push_back(dto::data::BackupInfoDto{.filename = std::move(one.filename),
                                             .size = one.size,
                                             .created_at = std::move(one.created_at),
                                             .unrestorable = std::move(unrestorable)});
  }
  return infos;
}

std::expected<dto::Text, CommandError> create(state::AppState& state) {
  return as_text(catalogue::create(state.migration_environment()));
}

std::expected<void, CommandError> delete_backup(state::AppState& state, std::string filename) {
  return catalogue::delete_backup(state.migration_environment(), filename);
}

std::expected<void, CommandError> rename(state::AppState& state, std::string old_filename,
                                         std::string new_filename) {
  return catalogue::rename(state.migration_environment(), old_filename, new_filename);
}

std::expected<std::optional<dto::Text>, CommandError> restore(state::AppState& state,
                                                              std::string filename) {
  auto kept_aside = catalogue::restore(state.migration_environment(), filename);
  if (!kept_aside) return std::unexpected(std::move(kept_aside).error());
  if (!*kept_aside) return std::nullopt;
  return dto::Text(std::move(**kept_aside));
}

std::expected<dto::Text, CommandError> pick_backups_folder(AppHandle& app) {
  return as_text(commands::pick_folder_titled(app, "Select backups folder"));
}

std::expected<void, CommandError> save_backups_dir(state::AppState& state, std::string path) {
  if (auto checked =
          migration::backup::check_backups_folder(state.migration_environment().context, path);
      !checked) {
    return std::unexpected(
        CommandError(migration::CatalogueError::migration(std::move(checked).error())));
  }
  auto saved = state.settings().update(
      [&path](settings::Config& config) { config.backups_dir = std::move(path); });
  if (!saved) return std::unexpected(std::move(saved).error());
  return {};
}

}  // namespace tessel::backups_api
