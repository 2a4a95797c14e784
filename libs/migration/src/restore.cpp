#include "tessel/migration/restore.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <unordered_map>

#include "data_folder.hpp"
#include "opened_archive.hpp"
#include "tessel/base/debug_quote.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/migration/archive.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

using gocompat::PathRule;

constexpr PathRule kRule = PathRule::Unix;

Error refused(std::string_view archive_path, std::string_view name, std::string_view reason) {
  return Error::archive(archive_path, fmt::format("cannot restore the entry {}: {}",
                                                  base::debug_quote(name), reason));
}

// The longest name of one file or folder that file systems take.
constexpr std::size_t kLongestPart = 255;

// Returns whether `name` is `folder` or lies inside it, or is a folder on the way to it.
bool meets(std::string_view name, std::string_view folder) {
  return name == folder || (name.starts_with(folder) && name[folder.size()] == '/') ||
         (folder.starts_with(name) && folder[name.size()] == '/');
}

// Returns the reason `name` may not be restored, or none.
std::optional<std::string> refusal_of(const Context& context, std::string_view name,
                                      const std::unordered_map<std::string, std::string>& keys,
                                      const std::optional<std::string>& backups_folder) {
  if (name.find('\0') != std::string_view::npos) return "its name holds a NUL";
  const std::vector<std::string_view> parts = parts_of(name);
  for (const std::string_view part : parts) {
    if (part.empty()) return "it is absolute, a folder, or has an empty part";
  }
  for (const std::string_view part : parts) {
    if (part == "." || part == "..") return "it has a . or .. part";
  }
  if (!base::utf8::is_valid(name)) return "its name is not UTF-8";
  if (name.size() > kLongestEntryName) {
    return fmt::format("its name is longer than {} bytes", kLongestEntryName);
  }
  if (parts.size() > kDeepestEntry) {
    return fmt::format("it lies deeper than {} folders", kDeepestEntry - 1);
  }
  for (const std::string_view part : parts) {
    if (part.size() > kLongestPart) {
      return fmt::format("a name in it is longer than {} bytes", kLongestPart);
    }
  }
  if (backups_folder && meets(name, *backups_folder)) return "it would reach the backups folder";
  for (const std::string_view part : parts) {
    if (base::utf8::is_valid(part) && !kRule.allows_name(part)) {
      return "a name in it is not allowed here";
    }
  }
  if (name == kKeptFolder) return std::string("it would replace the folder a restore keeps");
  if (kRule.name_key(parts.front()) == kRule.name_key(kKeptFolder)) {
    return "it would reach the folder a restore keeps";
  }
  std::size_t prefix_length = 0;
  for (std::size_t j = 0; j + 1 < parts.size(); ++j) {
    prefix_length += parts[j].size() + (j == 0 ? 0 : 1);
    const std::string_view prefix = name.substr(0, prefix_length);
    if (context.is_settings_file(prefix)) return "it would put a folder where the settings file is";
    if (keys.contains(kRule.name_key(prefix)))
      return "it is a file and also a folder of another entry";
  }
  return std::nullopt;
}

// Returns the total that the archive's entries record as their uncompressed sizes.
std::uint64_t unpacked_size(const zip::Reader& reader) {
  std::uint64_t total = 0;
  for (std::size_t index = 0; index < reader.size(); ++index) {
    const std::uint64_t size = reader.recorded_size(index);
    total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
  }
  return total;
}

// Writes the content of entry `index` into `file` and closes it; a failed write gives Error::Io
// on `target`.
std::expected<void, Error> copy_entry(zip::Reader& reader, std::size_t index,
                                      file::WritableFile& file, std::string_view archive_path,
                                      std::string_view target) {
  std::optional<file::OsError> write_error;
  auto read = reader.read(index, [&](std::string_view piece) {
    auto appended = file.append(piece);
    if (!appended) write_error = appended.error();
    return appended.has_value();
  });
  if (write_error) return std::unexpected(Error::io(target, *write_error));
  if (!read) return std::unexpected(unreadable(archive_path, read.error()));
  if (auto closed = file.close(); !closed)
    return std::unexpected(Error::io(target, closed.error()));
  return {};
}

// Writes every entry but the manifest and the settings file (and its copies) into `folder`.
std::expected<void, Error> unpack(const Context& context, OpenedArchive& archive,
                                  std::string_view archive_path, file::Folder& folder) {
  FolderWriter writer(folder, context.data_dir);
  for (std::size_t index = 0; index < archive.reader.size(); ++index) {
    auto name = archive.reader.name(index);
    if (!name) return std::unexpected(unreadable(archive_path, name.error()));
    if (*name == kManifestName || context.is_settings_file_or_copy(*name)) continue;
    const std::vector<std::string_view> parts = parts_of(*name);
    const std::string target = store::fs::append_name(context.data_dir, *name);
    TESSEL_TRY(const auto file, writer.create_file(parts, *name));
    TESSEL_TRY_VOID(copy_entry(archive.reader, index, *file, archive_path, target));
  }
  return {};
}

// Returns the backups folder's path relative to the data folder when it lies inside it.
std::optional<std::string> backups_inside(const Context& context, const Staging& staging,
                                          std::string_view backups_dir) {
  if (backups_dir.empty()) return std::nullopt;
  auto backups = context.file_system->canonical_path(backups_dir);
  if (!backups) return std::nullopt;
  std::string prefix = staging.data_dir;
  if (!prefix.ends_with('/')) prefix += '/';
  if (!backups->starts_with(prefix) || backups->size() == prefix.size()) return std::nullopt;
  return backups->substr(prefix.size());
}

}  // namespace

std::expected<void, Error> check_tree(const Context& context, std::string_view archive_path,
                                      const std::vector<std::string>& names,
                                      const std::optional<std::string>& backups_folder) {
  std::unordered_map<std::string, std::string> keys;
  for (const std::string& name : names) {
    const auto [held, inserted] = keys.emplace(kRule.name_key(name), name);
    if (!inserted && held->second != name) {
      return std::unexpected(refused(archive_path, name, "another entry has the same name here"));
    }
  }
  for (const std::string& name : names) {
    if (const auto reason = refusal_of(context, name, keys, backups_folder)) {
      return std::unexpected(refused(archive_path, name, *reason));
    }
  }
  return {};
}

std::expected<std::optional<Manifest>, Error> restore(const Context& context,
                                                      std::string_view archive_path,
                                                      const RestoreOptions& options) {
  TESSEL_TRY_VOID(recover(context, options.record_version));
  TESSEL_TRY(const Staging staging, staging_of(context));
  const std::optional<std::string> backups_folder =
      backups_inside(context, staging, options.backups_dir);

  TESSEL_TRY(auto file, archive::open_file(*context.file_system, archive_path));
  TESSEL_TRY(const std::vector<std::string> names, archive::entry_names_of(*file, archive_path));
  TESSEL_TRY_VOID(check_tree(context, archive_path, names, backups_folder));
  TESSEL_TRY(OpenedArchive archive, open_archive(std::move(file), archive_path, names));
  const std::uint64_t unpacked = unpacked_size(archive.reader);
  if (unpacked > options.size_limit) {
    return std::unexpected(Error::archive(
        archive_path, fmt::format("its entries unpack to {} bytes, more than the {} bytes a "
                                  "restore accepts",
                                  unpacked, options.size_limit)));
  }
  TESSEL_TRY(std::optional<Manifest> manifest, manifest_of(archive, archive_path));

  std::optional<std::string> safety;
  if (options.safety_clock != nullptr) {
    const Manifest safety_manifest =
        backup::manifest(options.safety_clock->now(), options.safety_data_version);
    TESSEL_TRY(safety, backup(context, options.backups_dir, safety_manifest, *options.safety_clock,
                              options.safety_prefix));
  }
  // Each entry's content is checked (size and checksum) as it is unpacked into the staging
  // folder, so a damaged archive is refused before the data folder changes.
  const Journal journal{.version = options.version, .kept_backups = backups_folder};
  FolderSwap swap(context, staging);
  auto swapped = swap.run(journal, [&](file::Folder& folder) {
    return unpack(context, archive, archive_path, folder);
  });
  if (!swapped) {
    if (safety) return std::unexpected(std::move(swapped).error().kept_in(*safety));
    return std::unexpected(std::move(swapped).error());
  }
  return manifest;
}

std::expected<void, Error> recover_interrupted(const Context& context,
                                               const VersionRecorder& record_version) {
  return recover(context, record_version);
}

std::expected<void, Error> finish_restore(const Context& context) { return finish(context); }

}  // namespace tessel::migration::backup
