/*
 * Lists, creates, deletes, renames and restores the archives of the backups folder. Each call
 * loads the settings afresh to find that folder, and names given by callers must pass resolve
 * before a file is touched. The listing and the restore share version_refusal, so an archive shown
 * as unrestorable for its version is refused for the same reason. A restore holds the migration
 * lock while it replaces the data, records the version and finishes, in that order.
 */
#include "tessel/migration/catalogue.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "tessel/base/utf8.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/folder_gate.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel::migration::catalogue {
namespace {

namespace filepath = gocompat::filepath;
using file::OsError;
using time::GoTime;

constexpr std::string_view kArchiveExtension = ".zip";

// Whether `name` is one path element of its own (so neither "", "." nor "..") with no NUL.
bool is_one_element(std::string_view name) {
  // base("a/b") is "b" and base("") is ".", so both differ from the name and fail. "." and ".."
  // equal their own base and need tests of their own. A NUL would end the name early in a system
  // call.
  return filepath::base(name) == name && name != "." && name != ".." &&
         name.find('\0') == std::string_view::npos;
}

// Whether `name` may name an archive of the backups folder: one element ending in ".zip".
bool is_backup_name(std::string_view name) {
  return is_one_element(name) && name.ends_with(kArchiveExtension) &&
         gocompat::PathRule::Unix.allows_name(name);
}

std::expected<settings::Config, CatalogueError> load_settings(const Environment& environment) {
  auto config = environment.settings.load();
  if (!config) return std::unexpected(CatalogueError::settings(std::move(config).error()));
  // Callers take the backups folder and the data version from the result, so the defaults have to
  // be in place before it is returned.
  config->apply_defaults(environment.settings.locations());
  return std::move(*config);
}

// Returns the modification time of `status` in UTC as RFC 3339 text without fraction, or ""
// when it has no such form.
std::string modified_text(const file::FileStatus& status) {
  auto time = GoTime::from_unix(status.modified_seconds, status.modified_nanoseconds, 0);
  if (!time) return "";
  time::TimeText text = time->layout(false);
  return text.year_fits ? std::move(text.text) : "";
}

// What the listing learns of an archive from its content: when its manifest says it was made,
// and why a restore would refuse it before changing anything.
struct Examined {
  // None when the archive cannot be inspected or its manifest gives no time; the listing then
  // shows the file's modification time.
  std::optional<std::string> created_at{};
  // The refusal as text for display, or none when the checks found nothing against a restore.
  std::optional<std::string> unrestorable{};
};

// Returns the backups folder opened, or the system's error.
std::expected<std::unique_ptr<file::Folder>, CatalogueError> open_backups(
    const Environment& environment, const std::string& folder) {
  auto opened = environment.context.file_system->open_folder(folder, file::Links::kFollow);
  if (!opened) return std::unexpected(CatalogueError::file(opened.error()));
  return std::move(*opened);
}

// Returns the refusal of a manifest's data version that this build cannot restore: none, not a
// whole number, below zero, or newer than the data this build reads; none when it can.
std::optional<CatalogueError> version_refusal(const std::optional<backup::Manifest>& manifest) {
  // An archive without a manifest and a manifest without a usable version end in the same refusal.
  const std::optional<std::int64_t> version =
      manifest ? backup::manifest_version(*manifest) : std::nullopt;
  if (!version) return CatalogueError(CatalogueError::NoBackupVersion{});
  // An int64 cannot carry a fraction, so the number itself is read again: 7.5 differs from its
  // truncated 7 and is reported as 7.5. The lookup relies on manifest_version having found the
  // field.
  const double number = *manifest->find("dataVersion")->second.as_number();
  if (std::isnan(number) || std::trunc(number) != number) {
    return CatalogueError(CatalogueError::FractionalBackupVersion{number});
  }
  if (*version < 0) return CatalogueError(CatalogueError::NegativeBackupVersion{*version});
  // Compares the number as a double, because a value such as 1e300 has no int64 form.
  if (number > static_cast<double>(runner::latest_version())) {
    return CatalogueError(CatalogueError::NewerBackup{number, runner::latest_version()});
  }
  return std::nullopt;
}

// Holds the parsed time beside the entry, so that sorting need not parse the text at each
// comparison.
struct Listed {
  GoTime key;
  BackupInfo info;
};

// Reads the archive's names and manifest as a restore first does. Only a regular file is opened,
// and without waiting, so that a pipe cannot stall the listing.
Examined examine(const Environment& environment, const std::string& path,
                 const std::optional<std::string>& backups_folder) {
  const Context& context = environment.context;
  auto inspected = backup::inspect(*context.file_system, path);
  // The failure becomes part of the entry: one damaged archive stays visible with its reason and
  // does not break the whole listing.
  if (!inspected) return Examined{.unrestorable = inspected.error().display()};
  Examined examined;
  // Set before the checks, so an archive that cannot be restored still shows when it was made. The
  // tree is checked only if the version passes, so at most one reason is given.
  if (inspected->manifest) examined.created_at = backup::manifest_created_at(*inspected->manifest);
  if (auto refusal = version_refusal(inspected->manifest)) {
    examined.unrestorable = refusal->display();
  } else if (auto checked = backup::check_tree(context, path, inspected->names, backups_folder);
             !checked) {
    examined.unrestorable = checked.error().display();
  }
  return examined;
}

}  // namespace

std::expected<std::string, CatalogueError> backups_dir(const Environment& environment) {
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  return std::move(config->backups_dir);
}

// Judges the name alone. Whether the archive exists shows only when the caller opens, removes or
// renames it.
std::expected<std::string, CatalogueError> resolve(std::string_view folder,
                                                   std::string_view filename) {
  if (!is_backup_name(filename)) return std::unexpected(CatalogueError::invalid_name(filename));
  return filepath::join({folder, filename});
}

std::expected<std::vector<BackupInfo>, CatalogueError> list(const Environment& environment) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto opened = environment.context.file_system->open_folder(*folder, file::Links::kFollow);
  if (!opened) {
    // A backups folder that was never made means no backups, not an error.
    if (opened.error().is_not_found()) return std::vector<BackupInfo>();
    return std::unexpected(CatalogueError::file(opened.error()));
  }
  auto entries = (*opened)->list();
  if (!entries) return std::unexpected(CatalogueError::file(entries.error()));

  const std::optional<std::string> backups_folder =
      backup::backups_inside(environment.context, *folder);
  std::vector<Listed> listed;
  for (const file::FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    if (filepath::ext(name) != kArchiveExtension) continue;
    auto status = (*opened)->status(name);
    // An archive deleted since the folder was read, or a folder named like an archive, is left out
    // and the listing goes on.
    if (!status || status->type == file::FileType::kFolder) continue;
    Examined examined = examine(environment, filepath::join({*folder, name}), backups_folder);
    // The manifest's time comes first because a copy of the archive may get a new modification
    // time.
    std::string created = std::move(examined.created_at).value_or(modified_text(*status));
    // Text that is no valid time, "" included, gets the default key; such entries share it and are
    // ordered among themselves by name.
    const GoTime key = GoTime::parse_rfc3339(created).value_or(GoTime{});
    listed.push_back(Listed{key, BackupInfo{.filename = base::utf8::replace_invalid_sequences(name),
                                            .size = status->size,
                                            .created_at = std::move(created),
                                            .unrestorable = std::move(examined.unrestorable)}});
  }

  // Newest first, then by name. Instants are compared, not texts: 12:00+02:00 and 10:00Z of one
  // day are equal, and the name decides.
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    const std::strong_ordering order = time::compare_instants(a.key, b.key);
    if (order != 0) return order > 0;
    return a.info.filename < b.info.filename;
  });
  std::vector<BackupInfo> infos;
  infos.reserve(listed.size());
  for (Listed& one : listed) infos.push_back(std::move(one.info));
  return infos;
}

std::expected<std::string, CatalogueError> create(const Environment& environment) {
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  // Marks the archive with the data version from the settings, which a later restore checks and
  // records. The archive's name comes from a second reading of the clock, so it can differ
  // slightly from the manifest's time.
  const backup::Manifest manifest = backup::manifest(environment.clock.now(), config->data_version);
  auto archive =
      backup::backup(environment.context, config->backups_dir, manifest, environment.clock);
  if (!archive) return std::unexpected(CatalogueError::migration(std::move(archive).error()));
  return base::utf8::replace_invalid_sequences(filepath::base(*archive));
}

std::expected<void, CatalogueError> delete_backup(const Environment& environment,
                                                  std::string_view filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = resolve(*folder, filename);
  if (!path) return std::unexpected(std::move(path).error());
  auto opened = open_backups(environment, *folder);
  if (!opened) return std::unexpected(std::move(opened).error());
  if (auto removed = (*opened)->remove_file(filename); !removed) {
    return std::unexpected(CatalogueError::file(removed.error()));
  }
  // Without the sync, a deleted archive could be back after a power cut.
  if (auto synced = (*opened)->sync(); !synced)
    return std::unexpected(CatalogueError::file(synced.error()));
  return {};
}

std::expected<void, CatalogueError> rename(const Environment& environment,
                                           std::string_view old_filename,
                                           std::string_view new_filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto old_path = resolve(*folder, old_filename);
  if (!old_path) return std::unexpected(std::move(old_path).error());
  // Has to come before the extension is added: "" would become ".zip" and ".." would become
  // "...zip", both of which pass as single elements.
  if (!is_one_element(new_filename))
    return std::unexpected(CatalogueError::invalid_name(new_filename));
  std::string name(new_filename);
  // "old" becomes "old.zip" and "a.tar" becomes "a.tar.zip". The comparison is exact, so "a.ZIP"
  // becomes "a.ZIP.zip".
  if (filepath::ext(name) != kArchiveExtension) name += kArchiveExtension;
  auto new_path = resolve(*folder, name);
  // Reports the name as the caller gave it, without the added extension.
  if (!new_path) return std::unexpected(CatalogueError::invalid_name(new_filename));

  auto opened = open_backups(environment, *folder);
  if (!opened) return std::unexpected(std::move(opened).error());
  // Needs its own path, since a rename with kNever would find the name taken by the archive
  // itself.
  if (name == old_filename) {
    // The archive keeps its name: nothing to do once it is there.
    if (auto status = (*opened)->status(name); !status) {
      return std::unexpected(CatalogueError::file(status.error()));
    }
    return {};
  }
  // If another archive has the new name, both stay as they are and the caller gets the error.
  if (auto renamed = (*opened)->rename(old_filename, **opened, name, file::Replace::kNever);
      !renamed) {
    return std::unexpected(CatalogueError::file(renamed.error()));
  }
  if (auto synced = (*opened)->sync(); !synced)
    return std::unexpected(CatalogueError::file(synced.error()));
  return {};
}

std::expected<std::optional<std::string>, CatalogueError> restore(const Environment& environment,
                                                                  std::string_view filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = resolve(*folder, filename);
  if (!path) return std::unexpected(std::move(path).error());

  // The manifest is read and judged before the lock is taken, so an archive that cannot be
  // restored does not hold up a migration.
  auto manifest = backup::read_manifest(*environment.context.file_system, *path);
  if (!manifest) return std::unexpected(CatalogueError::migration(std::move(manifest).error()));
  if (auto refusal = version_refusal(*manifest)) return std::unexpected(std::move(*refusal));
  // Both dereferences hold because version_refusal returns none only for a manifest with a
  // version.
  const std::int64_t version = *backup::manifest_version(**manifest);

  // A restore and a migration never change the data folder at the same time; the version of the
  // folder as it stands is read once no migration can change it.
  const FolderReplacement migration_guard(environment.migration_lock, environment.before_release);
  // The archive's path still comes from the first load. This one supplies the backups folder and
  // data version that go into the restore options.
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  // Must come before the restore, which replaces what the data folder holds and would hit backups
  // kept there.
  if (auto checked = backup::check_backups_folder(environment.context, config->backups_dir);
      !checked) {
    return std::unexpected(CatalogueError::migration(std::move(checked).error()));
  }
  // Two versions are in play: safety_data_version belongs to the data as it stands now, `version`
  // to the archive that replaces it.
  const backup::RestoreOptions options{.backups_dir = config->backups_dir,
                                       .clock = &environment.clock,
                                       .safety_archive = true,
                                       .safety_data_version = config->data_version,
                                       .version = version,
                                       .record_version = version_recorder(environment.settings)};
  auto restored = backup::restore(environment.context, *path, options);
  if (!restored) return std::unexpected(CatalogueError::migration(std::move(restored).error()));
  // The new version is stored only once the restored data is in place. If that fails, the error is
  // one of its own, because the data has already changed, and finish_restore is not run.
  if (auto recorded = environment.settings.update(
          [&](settings::Config& stored) { stored.data_version = version; });
      !recorded) {
    return std::unexpected(
        CatalogueError(CatalogueError::RestoreNotRecorded{std::move(recorded).error()}));
  }
  // Comes last, once the settings name the version of the restored data.
  if (auto finished = backup::finish_restore(environment.context); !finished) {
    return std::unexpected(CatalogueError::migration(std::move(finished).error()));
  }
  // None tells the caller that the restore kept nothing aside.
  if (!restored->kept_aside) return std::nullopt;
  return base::utf8::replace_invalid_sequences(*restored->kept_aside);
}

}  // namespace tessel::migration::catalogue
