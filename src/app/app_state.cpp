#include "app/app_state.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/attachment_links.hpp"
#include "message.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/settings/config.hpp"

namespace tessel::state {

std::expected<std::unique_ptr<AppState>, std::string> AppState::open(
    settings::Store settings, std::string data_dir, std::unique_ptr<file::FileSystem> file_system,
    std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
    std::shared_ptr<const atlassian::HttpClient> previews) {
  // A restore cut short by a kill or a power cut is finished or rolled back before any store
  // reads the folder.
  const migration::Context context{.data_dir = data_dir,
                                   .settings_file = settings.locations().settings_file,
                                   .file_system = file_system.get()};
  std::vector<std::string> restore_problems;
  settings::Config config = settings.load().value_or(settings::Config{});
  config.apply_defaults(settings.locations());
  std::string restore_failure;
  if (auto recovered = migration::backup::recover_interrupted(
          context, migration::version_recorder(settings), config.backups_dir);
      !recovered) {
    restore_failure = recovered.error().display();
    restore_problems.push_back(restore_failure);
  }
  // Folders replaced by a restore that the last run had no time to remove.
  if (auto removed = migration::backup::remove_leftovers(context); !removed) {
    restore_problems.push_back(removed.error().display());
  }
  // While a restore cut short stands, the folder holds neither its old content nor the new one
  // whole: nothing is made or removed in it, and the stores stay closed until it is finished or
  // replaced.
  const bool cut_short = migration::backup::unfinished_restore(context).has_value();
  // A folder that cannot be opened at all is reported once, as the reason the start fails: what
  // the restore's look at it met is the same failure, not a restore that went wrong.
  std::shared_ptr<store::Stores> stores;
  if (!cut_short) {
    auto opened = store::Stores::open(data_dir, clock, ids, *file_system);
    if (!opened) return std::unexpected(message(std::move(opened).error()));
    stores = std::move(*opened);
  }
  auto files = attachments::FileStore::open(data_dir, clock, ids, *file_system);
  if (!files) return std::unexpected(message(std::move(files).error()));
  for (const std::string& problem : restore_problems) fmt::print(stderr, "restore: {}\n", problem);
  // Attachments whose last reference went in an earlier run and that no reference named since.
  if (!cut_short) {
    for (attachments::AttachmentError& failure : (*files)->remove_released()) {
      fmt::print(stderr, "attachments: {}\n", message(std::move(failure)));
    }
  }
  service::Services services = service::Services(stores, *file_system, clock, ids)
                                   .with_attachments(std::make_shared<AttachmentLinks>(*files));
  if (!previews) previews = std::make_shared<const atlassian::CurlClient>();
  auto state = std::unique_ptr<AppState>(
      new AppState(std::move(file_system), std::move(settings), std::move(data_dir),
                   std::move(clock), std::move(stores), std::move(services), std::move(*files),
                   std::move(ids), std::move(previews)));
  state->restore_journal_ = cut_short;
  state->stores_open_ = !cut_short;
  // The failure of a restore is kept only while its journal stands.
  if (cut_short) state->restore_failure_ = std::move(restore_failure);
  return state;
}

void AppState::start_filling_held_records() {
  std::shared_ptr<store::Stores> stores;
  {
    const std::lock_guard gate(records_gate_);
    stores = stores_;
  }
  // A folder whose restore was cut short is not read ahead: nothing reads it until it is whole.
  if (!stores) return;
  fill_.start(std::move(stores), migration_lock_, commands_first_,
              [this] { return !migration::needs_migration(migration_environment()); });
}

migration::Context AppState::context() const {
  return migration::Context{.data_dir = data_dir_,
                            .settings_file = settings_.locations().settings_file,
                            .file_system = file_system_.get()};
}

std::expected<void, std::string> AppState::open_stores() {
  auto opened = store::Stores::open(data_dir_, clock_, ids_, *file_system_);
  if (!opened) return std::unexpected(message(std::move(opened).error()));
  stores_ = std::move(*opened);
  services_ = service::Services(stores_, *file_system_, clock_, ids_)
                  .with_attachments(std::make_shared<AttachmentLinks>(files_));
  stores_open_ = true;
  return {};
}

std::optional<std::string> AppState::records_refusal() {
  if (restore_journal_) return std::string(kRestoreCutShort);
  if (stores_open_) return std::nullopt;
  const std::lock_guard gate(records_gate_);
  if (restore_journal_) return std::string(kRestoreCutShort);
  if (!stores_) {
    if (auto opened = open_stores(); !opened) return std::move(opened).error();
  }
  return std::nullopt;
}

void AppState::look_for_restore_journal() {
  const std::lock_guard gate(records_gate_);
  const bool stands = migration::backup::unfinished_restore(context()).has_value();
  if (!stands) restore_failure_.clear();
  restore_journal_ = stands;
}

std::optional<AppState::CutShort> AppState::restore_cut_short() {
  const std::lock_guard gate(records_gate_);
  auto unfinished = migration::backup::unfinished_restore(context());
  if (!unfinished) return std::nullopt;
  std::string problem = unfinished->readable ? restore_failure_ : unfinished->problem;
  return CutShort{.problem = std::move(problem), .readable = unfinished->readable};
}

void AppState::note_restore_failure(std::string text) {
  const std::lock_guard gate(records_gate_);
  // Kept only while a journal stands, as the last look found.
  if (restore_journal_) restore_failure_ = std::move(text);
}

migration::Environment AppState::migration_environment() {
  return migration::Environment{
      .context = migration::Context{.data_dir = data_dir_,
                                    .settings_file = settings_.locations().settings_file,
                                    .file_system = file_system_.get(),
                                    .leftovers = &leftovers_},
      .settings = settings_,
      .clock = *clock_,
      .ids = *ids_,
      .migration_lock = migration_lock_,
      // Under the lock a restore or a run still holds alone, so that a command waiting for it
      // meets the refusal of a restore it left cut short.
      .before_release = [this] { look_for_restore_journal(); }};
}

}  // namespace tessel::state
