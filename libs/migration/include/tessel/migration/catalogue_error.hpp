// The error of the backup catalogue and of the migration run: the failure that stopped them, kept
// with its cause typed (the settings, a file operation, the data folder's migration, a name or a
// backup's data version refused), and, for a run, whether it was putting back a migration cut
// short and which archive still holds the data. display() gives the text the user reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/migration/error.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/settings/error.hpp"

namespace tessel::migration {

// The cases of CatalogueError.
struct CatalogueErrorCases {
  // The settings cannot be read.
  struct Settings {
    settings::SettingsError source;
    bool operator==(const Settings&) const = default;
  };
  // The data version reached cannot be recorded in the settings.
  struct VersionNotRecorded {
    settings::SettingsError source;
    bool operator==(const VersionNotRecorded&) const = default;
  };
  // A restore put the data in place but its data version cannot be recorded in the settings.
  struct RestoreNotRecorded {
    settings::SettingsError source;
    bool operator==(const RestoreNotRecorded&) const = default;
  };
  // An operation on the backups folder failed with the system's error.
  struct File {
    file::OsError source;
    bool operator==(const File&) const = default;
  };
  // Writing, reading or restoring an archive, or changing the data folder, failed.
  struct Migration {
    Error source;
    bool operator==(const Migration&) const = default;
  };
  // `filename` is not the name of an archive of the backups folder.
  struct InvalidName {
    std::string filename;
    bool operator==(const InvalidName&) const = default;
  };
  // The backup's manifest gives no data version.
  struct NoBackupVersion {
    bool operator==(const NoBackupVersion&) const = default;
  };
  // The backup's manifest gives a data version that is not a whole number.
  struct FractionalBackupVersion {
    double number = 0;
    bool operator==(const FractionalBackupVersion&) const = default;
  };
  // The backup's manifest gives a data version below zero.
  struct NegativeBackupVersion {
    std::int64_t version = 0;
    bool operator==(const NegativeBackupVersion&) const = default;
  };
  // The backup's manifest gives a data version newer than `latest`, the newest this build reads.
  struct NewerBackup {
    double number = 0;
    std::int64_t latest = 0;
    bool operator==(const NewerBackup&) const = default;
  };
  // The safety archive of a migration cut short gives no data version.
  struct NoSafetyVersion {
    bool operator==(const NoSafetyVersion&) const = default;
  };
  // A migration step failed and putting the folder back from the safety archive failed too.
  struct RollbackFailed {
    runner::RunError step;
    Error rollback;
    bool operator==(const RollbackFailed&) const = default;
  };
  using Variant = std::variant<Settings, VersionNotRecorded, RestoreNotRecorded, File, Migration,
                               InvalidName, NoBackupVersion, FractionalBackupVersion,
                               NegativeBackupVersion, NewerBackup, NoSafetyVersion, RollbackFailed>;
};

class [[nodiscard]] CatalogueError : public base::ErrorOf<CatalogueErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static CatalogueError settings(settings::SettingsError source) {
    return CatalogueError(Settings{std::move(source)});
  }
  static CatalogueError file(file::OsError source) { return CatalogueError(File{source}); }
  static CatalogueError migration(Error source) {
    return CatalogueError(Migration{std::move(source)});
  }
  static CatalogueError invalid_name(std::string_view filename) {
    return CatalogueError(InvalidName{std::string(filename)});
  }

  // Returns this error of a run that was putting back a migration cut short, whose safety
  // archive at `archive_path` still holds the data.
  CatalogueError cut_short(std::string_view archive_path) &&;
  // Returns this error noting that the safety archive at `archive_path` still holds the data.
  CatalogueError preserved_at(std::string_view archive_path) &&;

  // Returns the failure's text: its cause, within "an earlier migration was cut short and the
  // data folder cannot be put back ({cause})" for a cut run, followed by " — backup preserved at
  // {archive}" when an archive holds the data (bytes that are not UTF-8 shown as U+FFFD).
  [[nodiscard]] std::string display() const;

  bool operator==(const CatalogueError&) const = default;

 private:
  bool cut_short_ = false;
  std::optional<std::string> preserved_at_;
};

}  // namespace tessel::migration
