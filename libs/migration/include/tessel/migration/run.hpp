// The migration run: whether the data folder must be brought forward to the current data version,
// and the run that does it. A run holds the migration lock throughout, keeps the folder in a
// safety archive in the backups folder (a folder holding what no archive can hold stops the run
// there, with nothing changed and the entry named), marks itself as under way in the data folder,
// runs the pending steps, records the version reached, and puts the folder back from the archive
// when a step fails; it reports every stage as an event, in order, before it returns. A run finds
// first a restore or a run that was cut short, finishes or rolls back the restore, and puts the
// folder back from the cut run's safety archive, so no step is ever applied twice: only from the
// archive that run wrote (in the backups folder, its bytes unchanged, as its mark records), and
// keeping the folder as it stands in an archive of its own first. When that cannot be done,
// running again, or restoring any backup (which ends the cut run), is the way on.
// A run whose outcome cannot be recorded in the settings ends as an error, never as done.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <variant>

#include "tessel/migration/catalogue_error.hpp"
#include "tessel/migration/environment.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration {

// One stage of a run, as the page hears of it.
struct RunEvent {
  // A run has begun.
  struct Start {};
  // The safety archive was written at `archive_path` (bytes that are not UTF-8 shown as U+FFFD).
  struct BackedUp {
    std::string archive_path;
  };
  // The step bringing the folder to `version` is about to run: the `index`th (from 1) of `count`.
  struct Progress {
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::int32_t version = 0;
    std::string description;
  };
  // The data version reached, as the settings hold it.
  struct Done {
    std::int64_t version = 0;
  };
  // A step failed and the data folder was restored.
  struct RolledBack {
    std::string message;
  };
  // The safety archive failed, or a step and then the restore failed, or the outcome could not
  // be recorded.
  struct Error {
    std::string message;
  };
  // Nothing was done.
  struct Refused {
    std::string message;
  };
  using Variant = std::variant<Start, BackedUp, Progress, Done, RolledBack, Error, Refused>;

  Variant value;
};

// Receives each event of a run as it happens; it reports nothing back.
using RunEventSender = std::function<void(const RunEvent&)>;

// Returns whether a migration should run: false only when no run was cut short, the settings
// read and their data version is current for the data folder.
[[nodiscard]] bool needs_migration(const Environment& environment);

// Runs a migration of the data folder, sending its events to `send`. Returns the error whose text
// the error event gave when the run ends with one; a refusal, a rolled-back run and a finished
// run succeed.
[[nodiscard]] std::expected<void, CatalogueError> run_migration(const Environment& environment,
                                                                const RunEventSender& send);

// Records `version` as "dataVersion" in the settings.
[[nodiscard]] std::expected<void, CatalogueError> record_data_version(
    const settings::Store& settings, std::int64_t version);

// Returns the recorder of a restore's data version in `settings` (which must outlive it): a
// failure comes back as its text, which the restore keeps in its own error.
[[nodiscard]] backup::VersionRecorder version_recorder(const settings::Store& settings);

}  // namespace tessel::migration
