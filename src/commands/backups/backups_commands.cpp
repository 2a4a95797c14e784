#include "commands/backups/backups_commands.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "command/command_error.hpp"
#include "command/pickers.hpp"
#include "commands/backups/backups_api.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::commands::backups {
namespace {

// Returns the outcome with its text written as the page writes texts.
std::expected<dto::Text, CommandError> as_text(std::expected<std::string, CommandError> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome).error());
  return dto::Text(std::move(*outcome));
}

std::expected<dto::Text, CommandError> create_backup(state::AppState& state) {
  return as_text(backups_api::create(state));
}

std::expected<dto::Text, CommandError> pick_backups_folder(AppHandle& app) {
  return as_text(commands::pick_folder_titled(app, "Select backups folder"));
}

}  // namespace

std::span<const CommandDeclaration> commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&create_backup>("create_backup", {}),
      command<&backups_api::list>("list_backups", {}).without_records(),
      command<&backups_api::delete_backup>("delete_backup", {"filename"}).without_records(),
      command<&backups_api::rename>("rename_backup", {"oldFilename", "newFilename"})
          .without_records(),
      command<&backups_api::restore>("restore_backup", {"filename"}).without_records(),
      command<&pick_backups_folder>("pick_backups_folder", {})
          .without_records()
          .documented(" A native folder picker for the folder where backups go; the empty text "
                      "when cancelled, as\n"
                      " the earlier generation answered."),
      command<&backups_api::save_backups_dir>("save_backups_dir", {"path"}).without_records(),
  };
  return kCommands;
}

}  // namespace tessel::commands::backups
