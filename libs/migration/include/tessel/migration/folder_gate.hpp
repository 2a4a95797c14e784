// The two ways to hold the migration lock (Environment::migration_lock): alone, as a migration or
// a restore does while it replaces the data folder, or shared, as every command that touches
// records does. A replacement that is waiting holds back new sharers, so a steady stream of edits
// can never keep a restore or a migration waiting for ever.
#pragma once

#include <mutex>
#include <shared_mutex>

namespace tessel::migration {

// Returns `lock` held alone, once every sharer has let go; new sharers wait meanwhile.
[[nodiscard]] std::unique_lock<std::shared_mutex> replace_folder(std::shared_mutex& lock);

// Returns `lock` held shared, after any replacement waiting for it has had its turn.
[[nodiscard]] std::shared_lock<std::shared_mutex> share_folder(std::shared_mutex& lock);

}  // namespace tessel::migration
