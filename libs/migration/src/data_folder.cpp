/*
 * Replaces a data folder as a whole and repairs a replacement that was interrupted.
 * FolderSwap::run writes a journal, lets the caller fill a staging folder, trades it with the data
 * folder by one rename and then rolls forward: kept entries move over, the marker goes and the old
 * folder is let go. The journal's phase and the marker inside the new folder together tell
 * recover() which side of the rename a crash fell on. After the trade the staging name holds the
 * old data folder, so recover() must run before a new swap clears that place.
 */
#include "data_folder.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <mutex>

#include "tessel/base/expected.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/settings/store.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

using file::OsError;

// The file that marks the staging folder as such; it travels with it into the data folder's
// place, where it says that the trade was made, and is removed when the restore is finished.
constexpr std::string_view kMarker = ".restore-in-progress";
// The folders the stores open with, so a restored folder is complete before it is traded in.
constexpr std::array<std::string_view, 4> kStoreFolders = {"tasks", "reminders", "statuses",
                                                           "task_groups"};
// The largest settings file a restore carries into the new folder; far above any real one.
constexpr std::size_t kLargestSettingsFile = 64 * 1024 * 1024;
// The read limit recover() sets for the journal.
constexpr std::size_t kLargestJournal = 64 * 1024;

// Three fields split by the first two newlines: "swapped\n7\nbackups" has version 7 and kept path
// "backups", and "staging\n-\n" has neither. The path comes last and unterminated, so it may
// itself hold a newline.
std::string journal_text(const Journal& journal) {
  std::string text = journal.phase == Journal::Phase::kSwapped ? "swapped\n" : "staging\n";
  text += journal.version ? std::to_string(*journal.version) : "-";
  text += '\n';
  if (journal.kept_backups) text += *journal.kept_backups;
  return text;
}

// Reads back what journal_text writes. An unknown phase, a missing newline or a malformed version
// gives no journal at all, so that recover() stops instead of acting on a guess.
std::optional<Journal> parse_journal(std::string_view text) {
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Journal journal;
  const std::string_view phase = text.substr(0, first);
  if (phase == "swapped") {
    journal.phase = Journal::Phase::kSwapped;
  } else if (phase != "staging") {
    return std::nullopt;
  }
  const std::string_view version = text.substr(first + 1, second - first - 1);
  if (version != "-") {
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(version.data(), version.data() + version.size(), value);
    // The number must use up the whole field: "7x" and an empty field are both refused.
    if (error != std::errc() || end != version.data() + version.size()) return std::nullopt;
    journal.version = value;
  }
  const std::string_view kept = text.substr(second + 1);
  if (!kept.empty()) journal.kept_backups = std::string(kept);
  return journal;
}

std::expected<void, Error> write_journal(const Context& context, const Staging& staging,
                                         const Journal& journal) {
  if (auto written =
          file::write_atomic(*context.file_system, staging.journal_path(), journal_text(journal));
      !written) {
    return std::unexpected(Error::io(written.error().path, written.error().source));
  }
  return {};
}

// The parent lies above the data folder, so links on the way to it are followed. The steps that
// follow work by name inside this one handle.
std::expected<std::unique_ptr<file::Folder>, Error> open_parent(const Context& context,
                                                                const Staging& staging) {
  auto parent = context.file_system->open_folder(staging.parent, file::Links::kFollow);
  if (!parent) return std::unexpected(Error::io(staging.parent, parent.error()));
  return std::move(*parent);
}

// Removes the journal (and a temporary copy a failed write of it left) and makes that durable.
std::expected<void, Error> remove_journal(file::Folder& parent, const Staging& staging) {
  (void)parent.remove_file(staging.journal_name + ".tmp");
  // A journal that is already gone counts as removed, so a repeated clean-up succeeds.
  if (auto removed = parent.remove_file(staging.journal_name);
      !removed && !removed.error().is_not_found()) {
    return std::unexpected(Error::io(staging.journal_path(), removed.error()));
  }
  if (auto synced = parent.sync(); !synced) {
    return std::unexpected(Error::io(staging.parent, synced.error()));
  }
  return {};
}

// What this deletes depends on the phase: the unfinished new folder before the trade, the old data
// folder after it. Call it after the trade only once the kept entries have moved.
std::expected<void, Error> remove_staging(const Context& context, const Staging& staging) {
  if (auto removed = file::remove_tree(*context.file_system, staging.staging_path()); !removed) {
    return std::unexpected(Error::io(removed.error().path, removed.error().source));
  }
  return {};
}

// Moves the entry `relative` of the old folder to the same place in the new one, unless it is
// gone from the old or already in the new; folders on the way are created in the new one.
std::expected<void, Error> carry(file::Folder& old_root, file::Folder& new_root,
                                 const std::string& new_path, std::string_view relative) {
  // For "a/b" the loop opens "a" and leaves "b" as the entry to move; a single name is moved
  // straight from the old root.
  const std::vector<std::string_view> parts = parts_of(relative);
  std::unique_ptr<file::Folder> old_holder;
  file::Folder* from = &old_root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto next = from->open_folder(parts[i]);
    if (!next) {
      // A missing folder on the way means the entry was never there or an earlier run has moved
      // it, so there is nothing left to do.
      if (next.error().is_not_found()) return {};
      return std::unexpected(Error::io(file::path_in(*from, parts[i]), next.error()));
    }
    // The next folder is opened through the previous handle, which is released only by this
    // assignment; `from` must then be pointed at the new one.
    old_holder = std::move(*next);
    from = old_holder.get();
  }
  // Looked up before the writer creates folders, so that an absent entry leaves no empty folders
  // in the new tree.
  if (auto status = from->status(parts.back()); !status) {
    if (status.error().is_not_found()) return {};
    return std::unexpected(Error::io(file::path_in(*from, parts.back()), status.error()));
  }
  // The writer owns the folder that `to` points to, so it has to live until the move and the sync
  // are done.
  FolderWriter writer(new_root, new_path);
  TESSEL_TRY(file::Folder * to,
             writer.folder(std::vector<std::string_view>(parts.begin(), parts.end() - 1)));
  // An entry already in the new folder wins, and the old one stays behind to go with the old
  // folder. This is how the settings copy made by trade() survives, although roll_forward lists
  // the settings file among the entries to move.
  auto moved = from->rename(parts.back(), *to, parts.back(), file::Replace::kNever);
  if (!moved && moved.error().code() != EEXIST) {
    return std::unexpected(Error::io(file::path_in(*from, parts.back()), moved.error()));
  }
  if (auto synced = to->sync(); !synced) {
    return std::unexpected(Error::io(to->path(), synced.error()));
  }
  return {};
}

// Lets the old folder (in the staging folder's place) go: removes it, or, given a leftover removal,
// moves it aside under a free leftover name and hands it over.
std::expected<void, Error> let_old_folder_go(const Context& context, const Staging& staging,
                                             file::Folder& parent) {
  // Without a leftover removal the old folder is deleted here, before the restore goes on.
  if (context.leftovers == nullptr) return remove_staging(context, staging);
  // Tries the leftover names for 1, 2, 3 and so on until one is free; a taken name only moves on
  // to the next. Nothing at the staging place means that there was no old folder or that an
  // earlier run has dealt with it.
  for (int number = 1;; ++number) {
    const std::string name = leftover_name(staging.data_name, number);
    auto moved = parent.rename(staging.staging_name, parent, name, file::Replace::kNever);
    if (moved) {
      context.leftovers->remove_later(store::fs::append_name(staging.parent, name));
      return {};
    }
    if (moved.error().is_not_found()) return {};
    if (moved.error().code() != EEXIST) {
      return std::unexpected(Error::io(staging.staging_path(), moved.error()));
    }
  }
}

// Finishes a restore whose folders were traded: the kept entries move from the old folder into
// the new one, the marker goes, and the old folder is let go. Each step can run again.
std::expected<void, Error> roll_forward(const Context& context, const Staging& staging,
                                        const Journal& journal) {
  // Relies on the journal already saying "swapped", because the marker that would otherwise prove
  // the trade is removed on the way.
  TESSEL_TRY(auto parent, open_parent(context, staging));
  auto data = parent->open_folder(staging.data_name);
  if (!data) return std::unexpected(Error::io(staging.data_dir, data.error()));
  auto old = parent->open_folder(staging.staging_name);
  // The old folder is absent when there was no data folder before the restore, or when an earlier
  // run got past letting it go; the remaining steps still run.
  if (old) {
    std::vector<std::string> kept = {std::string(kKeptFolder)};
    if (journal.kept_backups) kept.push_back(*journal.kept_backups);
    auto entries = (*old)->list();
    if (!entries) return std::unexpected(Error::io(staging.staging_path(), entries.error()));
    // A temporary file of the settings is what a save cut short left behind: every save runs
    // under the settings' write lock, which the trade held, so none is under way in the old
    // folder. It goes with the old folder; the settings file and its kept copies move.
    for (const file::FolderEntry& entry : *entries) {
      if (context.is_settings_file_or_copy(entry.name) &&
          !context.is_settings_temporary(entry.name)) {
        kept.push_back(entry.name);
      }
    }
    for (const std::string& relative : kept) {
      TESSEL_TRY_VOID(carry(**old, **data, staging.data_dir, relative));
    }
    // The moved entries are made durable in the new folder before the old one goes; the other way
    // round, a crash could lose them from both.
    if (auto synced = (*data)->sync(); !synced) {
      return std::unexpected(Error::io(staging.data_dir, synced.error()));
    }
  } else if (!old.error().is_not_found()) {
    return std::unexpected(Error::io(staging.staging_path(), old.error()));
  }
  if (auto removed = (*data)->remove_file(kMarker); !removed && !removed.error().is_not_found()) {
    return std::unexpected(
        Error::io(store::fs::append_name(staging.data_dir, kMarker), removed.error()));
  }
  if (auto synced = (*data)->sync(); !synced) {
    return std::unexpected(Error::io(staging.data_dir, synced.error()));
  }
  TESSEL_TRY_VOID(let_old_folder_go(context, staging, *parent));
  if (auto synced = parent->sync(); !synced) {
    return std::unexpected(Error::io(staging.parent, synced.error()));
  }
  return {};
}

// Makes the staging folder complete and durable, then trades it with the data folder, holding
// the settings' write lock when the settings file lies in the data folder, so that the copy taken
// of it is the one that stays.
std::expected<void, Error> trade(const Context& context, const Staging& staging,
                                 file::Folder& parent, file::Folder& folder) {
  // Whatever the fill has already put under these names is left alone; only missing ones are
  // created, as empty folders.
  for (const std::string_view name : kStoreFolders) {
    auto status = folder.status(name);
    if (status) continue;
    if (!status.error().is_not_found()) {
      return std::unexpected(Error::io(file::path_in(folder, name), status.error()));
    }
    if (auto made = folder.make_folder(name, 0700); !made) {
      return std::unexpected(Error::io(file::path_in(folder, name), made.error()));
    }
  }
  // Declared outside the block so that the lock, once taken, lasts past the rename to the end of
  // the function. A save between the copy and the trade would otherwise land in the folder being
  // traded out.
  std::unique_lock<std::mutex> settings_guard;
  if (context.settings_file &&
      context.is_settings_file(gocompat::filepath::base(*context.settings_file))) {
    settings_guard = std::unique_lock(settings::write_lock());
    const std::string name(gocompat::filepath::base(*context.settings_file));
    auto bytes = context.file_system->read_file(*context.settings_file, kLargestSettingsFile);
    // No settings file yet is fine: nothing is copied. Any other read failure stops the restore
    // while the data folder is still untouched.
    if (!bytes && !bytes.error().is_not_found()) {
      return std::unexpected(Error::io(*context.settings_file, bytes.error()));
    }
    if (bytes) {
      const std::string copy = file::path_in(folder, name);
      auto file = folder.create_file(name, file::Existing::kFail, 0600);
      if (!file) return std::unexpected(Error::io(copy, file.error()));
      if (auto appended = (*file)->append(*bytes); !appended) {
        return std::unexpected(Error::io(copy, appended.error()));
      }
      if (auto closed = (*file)->close(); !closed) {
        return std::unexpected(Error::io(copy, closed.error()));
      }
    }
  }
  // Covers all that the fill and the steps above wrote. It must come before the rename, or a crash
  // could leave a folder in the data folder's place whose contents never reached the disk.
  if (auto synced = folder.sync_file_system(); !synced) {
    return std::unexpected(Error::io(staging.staging_path(), synced.error()));
  }
  auto present = parent.status(staging.data_name);
  if (!present && !present.error().is_not_found()) {
    return std::unexpected(Error::io(staging.data_dir, present.error()));
  }
  if (present && present->type != file::FileType::kFolder) {
    return std::unexpected(Error::io(staging.data_dir, OsError::from_code(ENOTDIR)));
  }
  // The new folder is claimed before the trade and the old one let go after it, so that no other
  // process can claim the data folder in between.
  if (context.claim != nullptr) {
    if (auto claimed = context.claim->claim_incoming(staging.staging_path()); !claimed) {
      return std::unexpected(Error::invalid(staging.staging_path(), claimed.error()));
    }
  }
  // An exchange needs both names to exist. With no data folder a plain rename is used, and kNever
  // makes it fail if something has appeared under that name since the check above.
  const file::Replace how = present ? file::Replace::kExchange : file::Replace::kNever;
  auto traded = parent.rename(staging.staging_name, parent, staging.data_name, how);
  // The claim learns the outcome either way, before a failed rename returns, so that a claim made
  // on the incoming folder is not left open.
  if (context.claim != nullptr) context.claim->settle(traded.has_value());
  if (!traded) return std::unexpected(Error::io(staging.data_dir, traded.error()));
  return {};
}

}  // namespace

// "a//b" gives "a", "" and "b", and an empty path gives one empty part. The result thus has at
// least one element, which carry() relies on when it takes the last.
std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

std::string Staging::staging_path() const { return store::fs::append_name(parent, staging_name); }
std::string Staging::journal_path() const { return store::fs::append_name(parent, journal_name); }
std::string Staging::migration_path() const {
  return store::fs::append_name(parent, migration_name);
}

std::expected<Staging, Error> staging_of(const Context& context) {
  file::FileSystem& file_system = *context.file_system;
  std::string data = gocompat::filepath::clean(context.data_dir);
  // An existing data folder is resolved through its links, so the staging folder sits beside the
  // real one. If it doesn't exist yet, its parent is resolved and the name put back on; if that
  // fails too, the cleaned path is used as it is.
  if (auto canonical = file_system.canonical_path(data)) {
    data = std::move(*canonical);
  } else if (!canonical.error().is_not_found()) {
    return std::unexpected(Error::io(context.data_dir, canonical.error()));
  } else if (auto parent = file_system.canonical_path(file::parent_folder(data))) {
    data = store::fs::append_name(*parent, gocompat::filepath::base(data));
  }
  Staging staging;
  // The parent and the name are taken before `data` is moved away. For "/srv/data" they are "/srv"
  // and "data", which gives "/srv/.data.restoring" and "/srv/.data.restore-journal".
  staging.parent = file::parent_folder(data);
  staging.data_name = gocompat::filepath::base(data);
  staging.data_dir = std::move(data);
  staging.staging_name = "." + staging.data_name + ".restoring";
  staging.journal_name = "." + staging.data_name + ".restore-journal";
  staging.migration_name = "." + staging.data_name + ".migrating";
  return staging;
}

std::expected<void, Error> FolderSwap::run(
    const Journal& journal,
    const std::function<std::expected<void, Error>(file::Folder& staging)>& fill) {
  file::FileSystem& file_system = *context_.file_system;
  if (auto made = file::make_dir(file_system, staging_.parent); !made) {
    return std::unexpected(Error::io(staging_.parent, made.error()));
  }
  TESSEL_TRY(auto parent, open_parent(context_, staging_));
  // Clears what an abandoned attempt left. A swap interrupted after its trade has to be recovered
  // before this point, because its old folder, with entries not yet moved, lies in this place.
  TESSEL_TRY_VOID(remove_staging(context_, staging_));
  // The phase the caller passes is overridden. The journal is written before the staging folder is
  // made, so a crash during the fill leaves a record by which recover() can clean up.
  Journal staged = journal;
  staged.phase = Journal::Phase::kStaging;
  if (auto written = write_journal(context_, staging_, staged); !written) {
    (void)remove_journal(*parent, staging_);
    return written;
  }

  // Until the trade, a failure takes the staging folder and the journal away again.
  const auto staged_work = [&]() -> std::expected<void, Error> {
    if (auto made = parent->make_folder(staging_.staging_name, 0700); !made) {
      return std::unexpected(Error::io(staging_.staging_path(), made.error()));
    }
    auto folder = parent->open_folder(staging_.staging_name);
    if (!folder) return std::unexpected(Error::io(staging_.staging_path(), folder.error()));
    // Written before the fill, so the marker is inside the folder whenever the trade happens, and
    // its presence in the data folder's place proves that it did.
    auto marker = (*folder)->create_file(kMarker, file::Existing::kFail, 0600);
    if (!marker || !(*marker)->close()) {
      return std::unexpected(Error::io(file::path_in(**folder, kMarker),
                                       marker ? OsError::from_code(EIO) : marker.error()));
    }
    TESSEL_TRY_VOID(fill(**folder));
    return trade(context_, staging_, *parent, **folder);
  };
  // The rename is the last step in there that can fail, so an error means that the data folder was
  // not traded and the staging place holds nothing but the unfinished new folder.
  if (auto done = staged_work(); !done) {
    (void)remove_staging(context_, staging_);
    (void)remove_journal(*parent, staging_);
    return done;
  }
  // Traded: from here on a failure leaves the new folder and the journal for recovery.
  if (auto synced = parent->sync(); !synced) {
    return std::unexpected(Error::io(staging_.parent, synced.error()));
  }

  // Between the rename and this write the journal still says "staging"; a crash in that gap is
  // settled by the marker.
  Journal swapped = journal;
  swapped.phase = Journal::Phase::kSwapped;
  TESSEL_TRY_VOID(write_journal(context_, staging_, swapped));
  TESSEL_TRY_VOID(roll_forward(context_, staging_, swapped));
  // With a version, the journal stays behind on success: the caller records the version and then
  // calls finish(). A crash before that lets recover() record it instead.
  if (!journal.version) return remove_journal(*parent, staging_);
  return {};
}

std::expected<void, Error> recover(
    const Context& context,
    const std::function<std::expected<void, std::string>(std::int64_t)>& record_version) {
  TESSEL_TRY(const Staging staging, staging_of(context));
  // No journal means no restore to repair, and the call succeeds without opening the parent
  // folder.
  auto text = context.file_system->read_file(staging.journal_path(), kLargestJournal);
  if (!text) {
    if (text.error().is_not_found()) return {};
    return std::unexpected(Error::io(staging.journal_path(), text.error()));
  }
  std::optional<Journal> journal = parse_journal(*text);
  // An unreadable journal is an error and nothing is moved or deleted, since the phase it would
  // give decides which folder may go.
  if (!journal) {
    return std::unexpected(
        Error::invalid(staging.journal_path(), "the journal of a restore cannot be read"));
  }
  TESSEL_TRY(auto parent, open_parent(context, staging));
  if (journal->phase == Journal::Phase::kStaging) {
    // "staging" covers both sides of the rename, as the journal is updated after it. A marker in
    // the data folder's place means traded; without one the staging folder is still the new,
    // unfinished one and is dropped.
    bool traded = false;
    if (auto data = parent->open_folder(staging.data_name)) {
      traded = static_cast<bool>((*data)->status(kMarker));
    }
    if (!traded) {
      // The journal goes last, so an interruption here leaves it for the next call to start the
      // clean-up again.
      TESSEL_TRY_VOID(remove_staging(context, staging));
      return remove_journal(*parent, staging);
    }
    // Recorded before roll_forward takes the marker away. Otherwise a second crash would leave
    // "staging" with no marker, and the next call would delete the old folder along with entries
    // not yet moved.
    journal->phase = Journal::Phase::kSwapped;
    TESSEL_TRY_VOID(write_journal(context, staging, *journal));
  }
  TESSEL_TRY_VOID(roll_forward(context, staging, *journal));
  if (journal->version && record_version) {
    // A failure keeps the journal, so the next call goes through roll_forward again, which
    // tolerates finished steps, and makes another attempt at recording.
    if (auto recorded = record_version(*journal->version); !recorded) {
      return std::unexpected(Error::invalid(staging.journal_path(), recorded.error()));
    }
  }
  return remove_journal(*parent, staging);
}

// To be called once the version is recorded, because the journal is what recover() would take it
// from. It succeeds when there is no journal.
std::expected<void, Error> finish(const Context& context) {
  TESSEL_TRY(const Staging staging, staging_of(context));
  TESSEL_TRY(auto parent, open_parent(context, staging));
  return remove_journal(*parent, staging);
}

// The pointer belongs to the writer, or is the root for empty `parts`; it holds until a call for a
// different non-empty path or the writer's end. One folder is remembered, so files written one
// after another into "tasks/a" walk the path once.
std::expected<file::Folder*, Error> FolderWriter::folder(
    const std::vector<std::string_view>& parts) {
  if (parts.empty()) return &root_;
  std::string relative;
  for (const std::string_view part : parts) {
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  if (cached_ && relative == cached_relative_) return cached_.get();
  // Dropped before the walk: if the walk fails, cached_ is empty and the stale cached_relative_
  // can't match on a later call.
  cached_.reset();
  std::unique_ptr<file::Folder> current;
  std::string path = shown_as_;
  for (const std::string_view part : parts) {
    file::Folder& holder = current ? *current : root_;
    path = store::fs::append_name(path, part);
    // An existing entry is accepted here whatever it is; the open below fails if it can't be
    // entered as a folder.
    if (auto made = holder.make_folder(part, 0700); !made && made.error().code() != EEXIST) {
      return std::unexpected(Error::io(path, made.error()));
    }
    auto next = holder.open_folder(part);
    if (!next) return std::unexpected(Error::io(path, next.error()));
    current = std::move(*next);
  }
  cached_ = std::move(current);
  cached_relative_ = std::move(relative);
  return cached_.get();
}

// For {"tasks", "a.json"} the folder "tasks" is found or made and "a.json" created in it. `parts`
// must not be empty, since its last element is the file's name; `name` serves only the error text.
// An existing file is an error and is not overwritten.
std::expected<std::unique_ptr<file::WritableFile>, Error> FolderWriter::create_file(
    const std::vector<std::string_view>& parts, std::string_view name) {
  TESSEL_TRY(file::Folder * holder,
             folder(std::vector<std::string_view>(parts.begin(), parts.end() - 1)));
  auto file = holder->create_file(parts.back(), file::Existing::kFail, 0600);
  if (!file) {
    return std::unexpected(Error::io(store::fs::append_name(shown_as_, name), file.error()));
  }
  return std::move(*file);
}

}  // namespace tessel::migration::backup
