#include "tessel/migration/catalogue.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "tessel/base/utf8.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration::catalogue {
namespace {

namespace filepath = gocompat::filepath;
using file::OsError;
using time::GoTime;

constexpr std::string_view kArchiveExtension = ".zip";

std::string system_error_text() { return OsError::last().display(); }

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
std::string modified_text(const struct stat& status) {
  auto time = GoTime::from_unix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec, 0);
  if (!time) return "";
  time::TimeText text = time->layout(false);
  return text.year_fits ? std::move(text.text) : "";
}

// Returns the creation time the archive's manifest gives, when it can be read and gives one.
std::optional<std::string> archive_created_at(const std::string& path) {
  // Only a regular file (or a link to one) is opened, so that a pipe cannot stall the listing.
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
    return std::nullopt;
  }
  auto manifest = backup::read_manifest(path);
  if (!manifest || !*manifest) return std::nullopt;
  return backup::manifest_created_at(**manifest);
}

struct Listed {
  GoTime key;
  BackupInfo info;
};

// Renames `from` to `to` unless something is at `to`: the system's EEXIST then. Where the file
// system cannot rename that way, a hard link (which never replaces) and the removal of the old
// name do the same.
std::expected<void, OsError> rename_without_replacing(const std::string& from,
                                                      const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(OsError::last());
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(OsError::last());
  if (::unlink(from.c_str()) != 0) return std::unexpected(OsError::last());
  return {};
}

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
  auto entries = environment.context.file_system->list_folder(*folder);
  if (!entries) {
    if (entries.error().is_not_found()) return std::vector<BackupInfo>();
    return std::unexpected(entries.error().display());
  }

  std::vector<Listed> listed;
  for (const file::FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    const std::string path = filepath::join({*folder, name});
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode) ||
        filepath::ext(name) != kArchiveExtension) {
      continue;
    }
    std::string created = archive_created_at(path).value_or(modified_text(status));
    const GoTime key = GoTime::parse_rfc3339(created).value_or(GoTime{});
    listed.push_back(Listed{key, BackupInfo{.filename = base::utf8::replace_invalid_sequences(name),
                                            .size = static_cast<std::uint64_t>(status.st_size),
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
  if (::unlink(path->c_str()) != 0) return std::unexpected(system_error_text());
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

  if (name == old_filename) {
    // The archive keeps its name: nothing to do once it is there.
    struct stat status {};
    if (::lstat(old_path->c_str(), &status) != 0) return std::unexpected(system_error_text());
    return {};
  }
  if (auto renamed = rename_without_replacing(*old_path, *new_path); !renamed) {
    return std::unexpected(renamed.error().display());
  }
  return {};
}

std::expected<void, std::string> restore(const Environment& environment,
                                         std::string_view filename) {
  auto folder = backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto path = resolve(*folder, filename);
  if (!path) return std::unexpected(std::move(path).error());

  auto manifest = backup::read_manifest(*path);
  if (!manifest) return std::unexpected(manifest.error().display());
  const std::optional<std::int64_t> version =
      *manifest ? backup::manifest_version(**manifest) : std::nullopt;
  if (!version) {
    return std::unexpected(
        "This backup gives no data version Tessel can use, so it isn't a Tessel backup it can "
        "restore. Nothing was changed.");
  }
  if (*version < 0) {
    return std::unexpected(fmt::format(
        "Tessel can't tell which version this backup is from: its manifest gives data version "
        "{}, which no version of Tessel writes. Nothing was changed.",
        *version));
  }

  // A restore and a migration never change the data folder at the same time; the version of the
  // folder as it stands is read once no migration can change it.
  std::lock_guard migration_guard(environment.migration_lock);
  auto config = load_settings(environment);
  if (!config) return std::unexpected(std::move(config).error());
  const backup::RestoreOptions options{.safety_clock = &environment.clock,
                                       .safety_data_version = config->data_version};
  if (auto restored = backup::restore(environment.context, *path, options); !restored) {
    return std::unexpected(restored.error().display());
  }
  if (auto recorded = environment.settings.update(
          [&](settings::Config& stored) { stored.data_version = *version; });
      !recorded) {
    return std::unexpected("restore succeeded but failed to persist dataVersion: " +
                           recorded.error().display());
  }
  return {};
}

}  // namespace tessel::migration::catalogue
