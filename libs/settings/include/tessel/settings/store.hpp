// Store reads and writes settings.json. `load` is a plain read; `load_for_startup` applies the
// defaults and writes them back when they changed anything; `update` is the one way to change a
// setting while the program runs: load, change, save, under one process-wide write lock, so no
// change is lost between concurrent updates. A save writes a temporary file (mode 0600) beside the
// file it replaces, syncs it and renames it over that file, so a reader sees the whole old file or
// the whole new one. The store keeps no record in memory: every operation reads the file afresh.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/settings/config.hpp"
#include "tessel/settings/error.hpp"
#include "tessel/settings/locations.hpp"

namespace tessel::settings {

// The result of the start-up read: the record to run with (defaults applied) and the problems met
// on the way, in order. The warnings never hold a setting's value.
struct Startup {
  Config config;
  std::vector<SettingsError> warnings;
};

// Returns the process-wide lock held around every load-change-save of the settings file.
std::mutex& write_lock();

class Store {
 public:
  // The clock dates the names of temporary files and of the copy kept of an undecodable file;
  // the system clock when none is given. Every file operation goes through `file_system`.
  Store(Locations locations, file::FileSystem& file_system,
        std::shared_ptr<const clock::Clock> clock = nullptr);

  const Locations& locations() const { return locations_; }

  // Returns the record as stored, without defaults; the zero record when the file does not exist.
  // Fails with Io "reading" or Decode.
  [[nodiscard]] std::expected<Config, SettingsError> load() const;

  // Returns the record to start with and the problems met; never fails. Writes the file when the
  // defaults change it. A file that does not decode is first copied beside the file it would be
  // replaced as "<name>.corrupt-<nanoseconds since 1970>", so no hand-edited setting is lost; when
  // that copy cannot be written, the file is left as it is. An unreadable file is left alone.
  [[nodiscard]] Startup load_for_startup() const;

  // Replaces the file (or the destination of a symbolic link in its place) with `config`. Callers
  // hold write_lock. Fails with Io "creating", "creating a temporary file in", "writing",
  // "replacing" (the old file is then unchanged and no temporary file is left), "syncing" (the
  // new file is in place but may not survive a power cut), or with Encode.
  [[nodiscard]] std::expected<void, SettingsError> save(const Config& config) const;

  // Loads the record, lets `change` change it and saves it, all under write_lock. A failed load
  // stops before `change` runs and leaves the file untouched. Returns the first failure.
  template <std::invocable<Config&> Change>
  [[nodiscard]] std::expected<void, SettingsError> update(Change&& change) const {
    std::lock_guard guard(write_lock());
    TESSEL_TRY(Config config, load());
    std::invoke(std::forward<Change>(change), config);
    return save(config);
  }

 private:
  // Returns the record that start-up fills with defaults and saves: the stored one, or the zero
  // record for a missing file or for an undecodable one once a copy of it is kept. Returns none,
  // with the reason added to `warnings`, when the file must be left as it is.
  std::optional<Config> record_to_start_from(std::vector<SettingsError>& warnings) const;

  Locations locations_;
  std::shared_ptr<const clock::Clock> clock_;
  file::FileSystem& file_system_;
};

}  // namespace tessel::settings
