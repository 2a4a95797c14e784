// What the migration run and the backup catalogue work with: the data folder (with its settings
// file and file system), the settings store that holds the data version and names the backups
// folder, the clock that names archives, the id source of the steps, and the lock that keeps runs
// and restores apart from each other and from every command that reads or writes records. The
// application builds one from its state for each command.
#pragma once

#include <functional>
#include <shared_mutex>

#include "tessel/clock/clock.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/settings/store.hpp"

namespace tessel::migration {

struct Environment {
  Context context;
  const settings::Store& settings;
  const clock::Clock& clock;
  ids::Ids& ids;
  // Held alone by a run and by a restore for as long as they change the data folder; commands
  // that touch records hold it shared meanwhile, so they wait for the change to end.
  std::shared_mutex& migration_lock;
  // Called at the end of every run and every restore, whatever its outcome, while the lock is
  // still held alone: the application looks there for a restore left cut short, so that no
  // command waiting for the lock can slip in before it knows.
  std::function<void()> before_release{};
};

}  // namespace tessel::migration
