#include "app/app_state.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/attachment_links.hpp"
#include "message.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"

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
  if (auto recovered =
          migration::backup::recover_interrupted(context, migration::version_recorder(settings));
      !recovered) {
    restore_problems.push_back(recovered.error().display());
  }
  // Folders replaced by a restore that the last run had no time to remove.
  if (auto removed = migration::backup::remove_leftovers(context); !removed) {
    restore_problems.push_back(removed.error().display());
  }
  // A folder that cannot be opened at all is reported once, as the reason the start fails: what
  // the restore's look at it met is the same failure, not a restore that went wrong.
  auto opened = store::Stores::open(data_dir, clock, ids, *file_system);
  if (!opened) return std::unexpected(message(std::move(opened).error()));
  std::shared_ptr<store::Stores> stores = std::move(*opened);
  auto files = attachments::FileStore::open(data_dir, clock, ids, *file_system);
  if (!files) return std::unexpected(message(std::move(files).error()));
  for (const std::string& problem : restore_problems) fmt::print(stderr, "restore: {}\n", problem);
  // Attachments whose last reference went in an earlier run and that no reference named since.
  for (attachments::AttachmentError& failure : (*files)->remove_released()) {
    fmt::print(stderr, "attachments: {}\n", message(std::move(failure)));
  }
  service::Services services = service::Services(stores, *file_system, clock, ids)
                                   .with_attachments(std::make_shared<AttachmentLinks>(*files));
  if (!previews) previews = std::make_shared<const atlassian::CurlClient>();
  return std::unique_ptr<AppState>(
      new AppState(std::move(file_system), std::move(settings), std::move(data_dir),
                   std::move(clock), std::move(stores), std::move(services), std::move(*files),
                   std::move(ids), std::move(previews)));
}

void AppState::start_filling_held_records() {
  fill_.start(stores_, migration_lock_,
              [this] { return !migration::needs_migration(migration_environment()); });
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
      .migration_lock = migration_lock_};
}

}  // namespace tessel::state
