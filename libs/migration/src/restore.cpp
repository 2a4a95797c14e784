#include "tessel/migration/restore.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include "folder_trade.hpp"
#include "journal.hpp"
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

// Returns whether the entry `name` lies in what the data folder keeps for itself: "lost+found"
// (what a file system's check recovers) or one of the app's exact work names (is_work_name), the
// names a backup leaves out. Such an entry is no record of the person's: an archive made of a
// folder at a file system's root, or by other means while a work name was there, holds it, and
// the restore passes over it. Any other name, a person's own ".tessel-notes.txt" included, is
// restored as the backup archived it.
bool passed_over(std::string_view name) {
  const std::string_view first = name.substr(0, name.find('/'));
  return first == kLostAndFound || is_work_name(first);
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
  if (passed_over(name)) return std::nullopt;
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
    if (passed_over(*name)) {
      fmt::print(stderr,
                 "restore: the entry {} of {} is passed over: the data folder keeps that name for "
                 "itself\n",
                 base::debug_quote(*name), archive_path);
      continue;
    }
    const std::vector<std::string_view> parts = parts_of(*name);
    const std::string target = store::fs::append_name(context.data_dir, *name);
    TESSEL_TRY(const auto file, writer.create_file(parts, *name));
    TESSEL_TRY_VOID(copy_entry(archive.reader, index, *file, archive_path, target));
  }
  return {};
}

// A kept-aside folder made: its path, and where it lies as the journal names it.
struct MadeAside {
  std::string path;
  KeptAside place;
};

// Makes a new kept-aside folder: in the backups folder when that lies on the data folder's file
// system (so that entries move there in one rename), else in the data folder's "_backup".
std::expected<MadeAside, Error> make_kept_aside(const Context& context,
                                                const RestoreOptions& options) {
  file::FileSystem& file_system = *context.file_system;
  auto data = file_system.status(context.data_dir, file::Links::kFollow);
  if (!data) return std::unexpected(Error::io(context.data_dir, data.error()));
  std::string folder = store::fs::append_name(context.data_dir, kKeptFolder);
  bool in_backups = false;
  if (!options.backups_dir.empty()) {
    if (auto made = file::make_dir(file_system, options.backups_dir); !made) {
      return std::unexpected(Error::io(options.backups_dir, made.error()));
    }
    auto backups = file_system.status(options.backups_dir, file::Links::kFollow);
    if (!backups) return std::unexpected(Error::io(options.backups_dir, backups.error()));
    if (backups->device == data->device) {
      folder = options.backups_dir;
      in_backups = true;
    }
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
    const std::string name = attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt);
    const std::string path = store::fs::append_name(folder, name);
    auto made = file_system.make_folder(path, 0700);
    if (made) {
      if (auto synced = file_system.sync_folder(folder); !synced) {
        return std::unexpected(Error::io(folder, synced.error()));
      }
      if (in_backups) return MadeAside{path, KeptAside{KeptAside::Root::kBackups, name}};
      return MadeAside{path,
                       KeptAside{KeptAside::Root::kData, fmt::format("{}/{}", kKeptFolder, name)}};
    }
    if (made.error().code() != EEXIST) return std::unexpected(Error::io(path, made.error()));
  }
  return std::unexpected(Error::io(folder, file::OsError::from_code(EEXIST)));
}

// The name a restore's work folder takes in a kept-aside folder when it is set aside.
constexpr std::string_view kUnfinishedName = "unfinished-restore";

// Moves the work folder of a restore that cannot be finished, journal and all, into the kept-aside
// folder `aside`, so that nothing it holds is lost and the data folder stays as it stands.
std::expected<void, Error> move_work_into(const Context& context, const MadeAside& aside) {
  file::FileSystem& file_system = *context.file_system;
  auto data = file_system.open_folder(context.data_dir, file::Links::kFollow);
  if (!data) return std::unexpected(Error::io(context.data_dir, data.error()));
  auto kept = file_system.open_folder(aside.path, file::Links::kDoNotFollow);
  if (!kept) return std::unexpected(Error::io(aside.path, kept.error()));
  if (auto moved = (*data)->rename(kRestoreFolder, **kept, kUnfinishedName, file::Replace::kNever);
      !moved) {
    if (moved.error().is_not_found()) return {};
    return std::unexpected(Error::io(file::path_in(**data, kRestoreFolder), moved.error()));
  }
  if (auto synced = (*kept)->sync(); !synced) {
    return std::unexpected(Error::io(aside.path, synced.error()));
  }
  if (auto synced = (*data)->sync(); !synced) {
    return std::unexpected(Error::io(context.data_dir, synced.error()));
  }
  return {};
}

// Puts back the work folder that move_work_into set aside, when the data folder has none again.
// When it cannot, the data folder, as mixed as the restore cut short left it, must not be taken for
// whole: a journal is left there that names where the work folder went (read as one that cannot
// be used), so that records stay refused until the person chooses a way out; the failure is
// returned.
std::expected<void, Error> move_work_back(const Context& context, const MadeAside& aside) {
  file::FileSystem& file_system = *context.file_system;
  const std::string set_aside = store::fs::append_name(aside.path, kUnfinishedName);
  const auto moved_back = [&]() -> std::expected<void, Error> {
    auto data = file_system.open_folder(context.data_dir, file::Links::kFollow);
    if (!data) return std::unexpected(Error::io(context.data_dir, data.error()));
    auto kept = file_system.open_folder(aside.path, file::Links::kDoNotFollow);
    if (!kept) return std::unexpected(Error::io(aside.path, kept.error()));
    if (auto moved =
            (*kept)->rename(kUnfinishedName, **data, kRestoreFolder, file::Replace::kNever);
        !moved) {
      return std::unexpected(Error::io(set_aside, moved.error()));
    }
    if (auto synced = (*data)->sync(); !synced) {
      return std::unexpected(Error::io(context.data_dir, synced.error()));
    }
    if (auto synced = (*kept)->sync(); !synced) {
      return std::unexpected(Error::io(aside.path, synced.error()));
    }
    return {};
  }();
  if (moved_back) return {};
  if (auto made =
          file::make_dir(file_system, store::fs::append_name(context.data_dir, kRestoreFolder));
      made) {
    if (auto marked = write_set_aside_journal(context, set_aside); !marked) {
      fmt::print(stderr, "restore: {}\n", marked.error().display());
    }
  }
  return moved_back;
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
  // A restore cut short is finished first. When it cannot be, a restore asked for in its place
  // (one with a safety archive) sets its work folder aside, whole, once the archive has passed
  // every check and the folder as it stands is archived; any other is refused.
  bool unfinished = false;
  if (auto recovered = recover(context, options.record_version, options.backups_dir); !recovered) {
    if (!options.safety_archive || options.clock == nullptr) {
      return std::unexpected(std::move(recovered).error());
    }
    fmt::print(stderr, "restore: the restore cut short is set aside: {}\n",
               recovered.error().display());
    unfinished = true;
  }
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
  std::optional<MadeAside> aside;
  if (!left_out.empty() || unfinished) {
    auto kept_aside = make_kept_aside(context, options);
    if (!kept_aside) return std::unexpected(kept_in_safety(std::move(kept_aside).error()));
    aside = std::move(*kept_aside);
    journal.kept_aside = aside->place;
    restored.kept_aside = aside->path;
    for (LeftOut& entry : left_out) journal.left_out.push_back(std::move(entry.relative));
  }
  if (unfinished) {
    if (auto moved = move_work_into(context, *aside); !moved) {
      return std::unexpected(kept_in_safety(std::move(moved).error()));
    }
  }
  // Each entry's content is checked (size and checksum) as it is unpacked into the staging
  // folder, so a damaged archive is refused before the data folder changes.
  auto traded = trade_in(context, journal, options.backups_dir, [&](file::Folder& folder) {
    return unpack(context, archive, archive_path, folder);
  });
  if (!traded) {
    Error failure = kept_in_safety(std::move(traded).error());
    // Undone, the trade leaves the folder as it stood: then so is the restore cut short.
    if (unfinished && !unfinished_restore(context)) {
      if (auto back = move_work_back(context, *aside); !back) {
        return std::unexpected(kept_in_safety(Error::invalid(
            store::fs::append_name(aside->path, kUnfinishedName),
            fmt::format("the restore cut short was set aside here and cannot be put back ({}) "
                        "after this restore failed: {}",
                        back.error().display(), failure.display()))));
      }
    }
    return std::unexpected(std::move(failure));
  }
  return restored;
}

std::optional<Unfinished> unfinished_restore(const Context& context) {
  const std::string journal = journal_path(context);
  auto status = context.file_system->status(journal, file::Links::kDoNotFollow);
  if (!status && (status.error().is_not_found() || status.error().code() == ENOTDIR)) {
    return std::nullopt;
  }
  auto read = read_journal(context);
  if (!read) return Unfinished{.problem = read.error().display(), .readable = false};
  if (!*read) return std::nullopt;
  return Unfinished{.problem = {}, .readable = true};
}

std::expected<std::string, Error> set_unfinished_aside(const Context& context,
                                                       const RestoreOptions& options) {
  if (!unfinished_restore(context)) {
    return std::unexpected(
        Error::invalid(journal_path(context), "no restore was cut short in this data folder"));
  }
  TESSEL_TRY(MadeAside aside, make_kept_aside(context, options));
  TESSEL_TRY_VOID(move_work_into(context, aside));
  return store::fs::append_name(aside.path, kUnfinishedName);
}

std::expected<void, Error> recover_interrupted(const Context& context,
                                               const VersionRecorder& record_version,
                                               const std::optional<std::string>& backups_dir) {
  TESSEL_TRY_VOID(adopt_earlier_mark(context));
  return recover(context, record_version, backups_dir);
}

std::expected<void, Error> finish_restore(const Context& context) { return finish(context); }

}  // namespace tessel::migration::backup
