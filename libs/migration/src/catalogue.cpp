#include "tessel/migration/catalogue.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "tessel/base/utf8.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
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

std::string invalid_name(std::string_view filename) {
  return "invalid backup filename: " +
         gocompat::quote(base::utf8::replace_invalid_sequences(filename));
}

// Whether `name` is one path element of its own (so neither "", "." nor "..") with no NUL.
bool is_one_element(std::string_view name) {
  return filepath::base(name) == name && name != "." && name != ".." &&
         name.find('\0') == std::string_view::npos;
}

// Whether `name` may name an archive of the backups folder: one element ending in ".zip".
bool is_backup_name(std::string_view name) {
  return is_one_element(name) && name.ends_with(kArchiveExtension) &&
         gocompat::PathRule::Unix.allows_name(name);
}

std::expected<settings::Config, std::string> load_settings(const Environment& environment) {
  auto config = environment.settings.load();
  if (!config) return std::unexpected(config.error().display());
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

// Returns the creation time the archive's manifest gives, when it can be read and gives one.
// Only a regular file is opened, and without waiting, so that a pipe cannot stall the listing.
std::optional<std::string> archive_created_at(file::FileSystem& file_system,
                                              const std::string& path) {
  auto manifest = backup::read_manifest(file_system, path);
  if (!manifest || !*manifest) return std::nullopt;
  return backup::manifest_created_at(**manifest);
}

// Returns the backups folder opened, or the system's error text.
std::expected<std::unique_ptr<file::Folder>, std::string> open_backups(
    const Environment& environment, const std::string& folder) {
  auto opened = environment.context.file_system->open_folder(folder, file::Links::kFollow);
  if (!opened) return std::unexpected(opened.error().display());
  return std::move(*opened);
}

// Returns the refusal of a manifest's data version that this build cannot restore: none, not a
// whole number, below zero, or newer than the data this build reads; none when it can.
std::optional<std::string> version_refusal(const std::optional<backup::Manifest>& manifest) {
  const std::optional<std::int64_t> version =
      manifest ? backup::manifest_version(*manifest) : std::nullopt;
  if (!version) {
    return "This backup gives no data version Tessel can use, so it isn't a Tessel backup it can "
           "restore. Nothing was changed.";
  }
  const double number = *manifest->find("dataVersion")->second.as_number();
  if (std::isnan(number) || std::trunc(number) != number) {
    return fmt::format(
        "Tessel can't tell which version this backup is from: its manifest gives data version "
        "{}, which is not a whole number. Nothing was changed.",
        number);
  }
  if (*version < 0) {
    return fmt::format(
        "Tessel can't tell which version this backup is from: its manifest gives data version "
        "{}, which no version of Tessel writes. Nothing was changed.",
        *version);
  }
  if (number > static_cast<double>(runner::latest_version())) {
    return fmt::format(
        "This backup is from a newer Tessel: its manifest gives data version {}, and this "
        "Tessel reads data up to version {}. Nothing was changed.",
        number, runner::latest_version());
  }
  return std::nullopt;
}

struct Listed {
  GoTime key;
  BackupInfo info;
};

}  // namespace

std::expected<std::string, std::string> backups_dir(const Environment& environment) {
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  return std::move(config->backups_dir);
}

std::expected<std::string, std::string> resolve(std::string_view folder,
                                                std::string_view filename) {
  if (!is_backup_name(filename)) return std::unexpected(invalid_name(filename));
  return filepath::join({folder, filename});
}

std::expected<std::vector<BackupInfo>, std::string> list(const Environment& environment) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  file::FileSystem& file_system = *environment.context.file_system;
  auto opened = file_system.open_folder(*folder, file::Links::kFollow);
  if (!opened) {
    if (opened.error().is_not_found()) return std::vector<BackupInfo>();
    return std::unexpected(opened.error().display());
  }
  auto entries = (*opened)->list();
  if (!entries) return std::unexpected(entries.error().display());

  std::vector<Listed> listed;
  for (const file::FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    if (filepath::ext(name) != kArchiveExtension) continue;
    auto status = (*opened)->status(name);
    if (!status || status->type == file::FileType::kFolder) continue;
    const std::string path = filepath::join({*folder, name});
    std::string created = archive_created_at(file_system, path).value_or(modified_text(*status));
    const GoTime key = GoTime::parse_rfc3339(created).value_or(GoTime{});
    listed.push_back(Listed{key, BackupInfo{.filename = base::utf8::replace_invalid_sequences(name),
                                            .size = status->size,
                                            .created_at = std::move(created)}});
  }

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

std::expected<std::string, std::string> create(const Environment& environment) {
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  const backup::Manifest manifest = backup::manifest(environment.clock.now(), config->data_version);
  auto archive =
      backup::backup(environment.context, config->backups_dir, manifest, environment.clock);
  if (!archive) return std::unexpected(archive.error().display());
  return base::utf8::replace_invalid_sequences(filepath::base(*archive));
}

std::expected<void, std::string> delete_backup(const Environment& environment,
                                               std::string_view filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = resolve(*folder, filename);
  if (!path) return std::unexpected(std::move(path).error());
  auto opened = open_backups(environment, *folder);
  if (!opened) return std::unexpected(std::move(opened).error());
  if (auto removed = (*opened)->remove_file(filename); !removed) {
    return std::unexpected(removed.error().display());
  }
  if (auto synced = (*opened)->sync(); !synced) return std::unexpected(synced.error().display());
  return {};
}

std::expected<void, std::string> rename(const Environment& environment,
                                        std::string_view old_filename,
                                        std::string_view new_filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto old_path = resolve(*folder, old_filename);
  if (!old_path) return std::unexpected(std::move(old_path).error());
  if (!is_one_element(new_filename)) return std::unexpected(invalid_name(new_filename));
  std::string name(new_filename);
  if (filepath::ext(name) != kArchiveExtension) name += kArchiveExtension;
  auto new_path = resolve(*folder, name);
  if (!new_path) return std::unexpected(invalid_name(new_filename));

  auto opened = open_backups(environment, *folder);
  if (!opened) return std::unexpected(std::move(opened).error());
  if (name == old_filename) {
    // The archive keeps its name: nothing to do once it is there.
    if (auto status = (*opened)->status(name); !status) {
      return std::unexpected(status.error().display());
    }
    return {};
  }
  if (auto renamed = (*opened)->rename(old_filename, **opened, name, file::Replace::kNever);
      !renamed) {
    return std::unexpected(renamed.error().display());
  }
  if (auto synced = (*opened)->sync(); !synced) return std::unexpected(synced.error().display());
  return {};
}

std::expected<void, std::string> restore(const Environment& environment,
                                         std::string_view filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = resolve(*folder, filename);
  if (!path) return std::unexpected(std::move(path).error());

  auto manifest = backup::read_manifest(*environment.context.file_system, *path);
  if (!manifest) return std::unexpected(manifest.error().display());
  if (auto refusal = version_refusal(*manifest)) return std::unexpected(std::move(*refusal));
  const std::int64_t version = *backup::manifest_version(**manifest);

  // A restore and a migration never change the data folder at the same time; the version of the
  // folder as it stands is read once no migration can change it.
  const auto migration_guard = replace_folder(environment.migration_lock);
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  const backup::RestoreOptions options{.backups_dir = config->backups_dir,
                                       .safety_clock = &environment.clock,
                                       .safety_data_version = config->data_version,
                                       .version = version,
                                       .record_version = [&](std::int64_t recorded) {
                                         return record_data_version(environment.settings, recorded);
                                       }};
  if (auto restored = backup::restore(environment.context, *path, options); !restored) {
    return std::unexpected(restored.error().display());
  }
  if (auto recorded = environment.settings.update(
          [&](settings::Config& stored) { stored.data_version = version; });
      !recorded) {
    return std::unexpected("restore succeeded but failed to persist dataVersion: " +
                           recorded.error().display());
  }
  if (auto finished = backup::finish_restore(environment.context); !finished) {
    return std::unexpected(finished.error().display());
  }
  return {};
}

}  // namespace tessel::migration::catalogue
