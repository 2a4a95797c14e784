#include "tessel/migration/restore.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <unordered_map>

#include "folder_trade.hpp"
#include "opened_archive.hpp"
#include "tessel/base/debug_quote.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/archive.hpp"
#include "tessel/store/paths.hpp"
#include "walk.hpp"

namespace tessel::migration::backup {
namespace {

using gocompat::PathRule;

constexpr PathRule kRule = PathRule::Unix;
// The longest name of one file or folder that file systems take.
constexpr std::size_t kLongestPart = 255;
// The most names a restore tries for its kept-aside folder.
constexpr int kNameAttempts = 1000;
// The largest mark of a migration read: it holds one path.
constexpr std::size_t kLargestMark = 64 * 1024;

Error refused(std::string_view archive_path, std::string_view name, std::string_view reason) {
  return Error::archive(archive_path, fmt::format("cannot restore the entry {}: {}",
                                                  base::debug_quote(name), reason));
}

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
  if (is_work_name(parts.front()) || parts.front() == kLostAndFound) {
    return "it would reach what the data folder keeps for itself";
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

// Makes a new kept-aside folder: in the backups folder when that lies on the data folder's file
// system (so that entries move there in one rename), else in the data folder's "_backup".
std::expected<std::string, Error> make_kept_aside(const Context& context,
                                                  const RestoreOptions& options) {
  file::FileSystem& file_system = *context.file_system;
  auto data = file_system.status(context.data_dir, file::Links::kFollow);
  if (!data) return std::unexpected(Error::io(context.data_dir, data.error()));
  std::string folder = store::fs::append_name(context.data_dir, kKeptFolder);
  if (!options.backups_dir.empty()) {
    if (auto made = file::make_dir(file_system, options.backups_dir); !made) {
      return std::unexpected(Error::io(options.backups_dir, made.error()));
    }
    auto backups = file_system.status(options.backups_dir, file::Links::kFollow);
    if (!backups) return std::unexpected(Error::io(options.backups_dir, backups.error()));
    if (backups->device == data->device) folder = options.backups_dir;
  }
  if (auto made = file::make_dir(file_system, folder); !made) {
    return std::unexpected(Error::io(folder, made.error()));
  }
  std::string stem(kKeptAsidePrefix);
  if (options.clock != nullptr) {
    stem = archive_name(options.clock->now(), kKeptAsidePrefix);
    stem.resize(stem.size() - 4);  // ".zip"
  }
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    const std::string path =
        store::fs::append_name(folder, attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt));
    auto made = file_system.make_folder(path, 0700);
    if (made) {
      if (auto synced = file_system.sync_folder(folder); !synced) {
        return std::unexpected(Error::io(folder, synced.error()));
      }
      return path;
    }
    if (made.error().code() != EEXIST) return std::unexpected(Error::io(path, made.error()));
  }
  return std::unexpected(Error::io(folder, file::OsError::from_code(EEXIST)));
}

// Takes over the mark of a migration under way that earlier versions kept beside the data folder
// (".{name}.migrating", naming the run's safety archive), so that a run they left cut short is put
// back from its archive as any other rather than having its steps applied a second time. The mark
// moves into the data folder only when the old one can be removed; otherwise both stay as they
// were.
std::expected<void, Error> adopt_earlier_mark(const Context& context) {
  file::FileSystem& file_system = *context.file_system;
  auto data = file_system.canonical_path(context.data_dir);
  if (!data) return {};
  const std::string earlier = store::fs::append_name(
      file::parent_folder(*data), fmt::format(".{}.migrating", gocompat::filepath::base(*data)));
  auto archive = file_system.read_file(earlier, kLargestMark);
  if (!archive) {
    if (archive.error().is_not_found() || archive.error().code() == ENOTDIR) return {};
    return std::unexpected(Error::io(earlier, archive.error()));
  }
  const std::string mark = store::fs::append_name(*data, kMigrationMark);
  const bool marked = file_system.status(mark, file::Links::kDoNotFollow).has_value();
  if (!marked) {
    if (auto written = file::write_atomic(file_system, mark, *archive); !written) {
      return std::unexpected(Error::io(written.error().path, written.error().source));
    }
  }
  if (auto removed = file_system.remove_file(earlier); !removed) {
    if (!marked) (void)file_system.remove_file(mark);
    return std::unexpected(Error::io(earlier, removed.error()));
  }
  if (auto synced = file_system.sync_folder(file::parent_folder(*data)); !synced) {
    return std::unexpected(Error::io(file::parent_folder(*data), synced.error()));
  }
  return {};
}

}  // namespace

std::optional<std::string> backups_inside(const Context& context, std::string_view backups_dir) {
  if (backups_dir.empty()) return std::nullopt;
  auto data = context.file_system->canonical_path(context.data_dir);
  auto backups = context.file_system->canonical_path(backups_dir);
  if (!data || !backups) return std::nullopt;
  std::string prefix = *data;
  if (!prefix.ends_with('/')) prefix += '/';
  if (!backups->starts_with(prefix) || backups->size() == prefix.size()) return std::nullopt;
  return backups->substr(prefix.size());
}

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

std::expected<Restored, Error> restore(const Context& context, std::string_view archive_path,
                                       const RestoreOptions& options) {
  TESSEL_TRY_VOID(recover(context, options.record_version));
  const std::optional<std::string> backups_folder = backups_inside(context, options.backups_dir);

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
  Restored restored;
  TESSEL_TRY(restored.manifest, manifest_of(archive, archive_path));

  // What the data folder holds that no archive can take is noted, to be moved aside rather than
  // removed with the old content.
  const WalkRules rules{.unarchivable = Unarchivable::kNote, .backups_folder = backups_folder};
  std::vector<LeftOut> left_out;
  if (options.safety_archive && options.clock != nullptr) {
    const Manifest safety_manifest = manifest(options.clock->now(), options.safety_data_version);
    TESSEL_TRY(Written written, write_backup(context, options.backups_dir, safety_manifest,
                                             *options.clock, options.safety_prefix, rules));
    restored.safety_archive = std::move(written.path);
    left_out = std::move(written.left_out);
  } else {
    TESSEL_TRY(left_out, walk_data_folder(context, archive_path, nullptr, rules));
  }
  const auto kept_in_safety = [&](Error error) {
    if (restored.safety_archive) return std::move(error).kept_in(*restored.safety_archive);
    return error;
  };

  Journal journal{.version = options.version, .backups_folder = backups_folder};
  if (!left_out.empty()) {
    auto kept_aside = make_kept_aside(context, options);
    if (!kept_aside) return std::unexpected(kept_in_safety(std::move(kept_aside).error()));
    journal.kept_aside = restored.kept_aside = std::move(*kept_aside);
    for (LeftOut& entry : left_out) journal.left_out.push_back(std::move(entry.relative));
  }
  // Each entry's content is checked (size and checksum) as it is unpacked into the staging
  // folder, so a damaged archive is refused before the data folder changes.
  auto traded = trade_in(context, journal, [&](file::Folder& folder) {
    return unpack(context, archive, archive_path, folder);
  });
  if (!traded) return std::unexpected(kept_in_safety(std::move(traded).error()));
  return restored;
}

std::expected<void, Error> recover_interrupted(const Context& context,
                                               const VersionRecorder& record_version) {
  TESSEL_TRY_VOID(adopt_earlier_mark(context));
  return recover(context, record_version);
}

std::expected<void, Error> finish_restore(const Context& context) { return finish(context); }

}  // namespace tessel::migration::backup
