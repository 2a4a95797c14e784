#include "folder_trade.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "tessel/base/expected.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

using file::Folder;
using file::OsError;

constexpr std::string_view kNew = "new";
constexpr std::string_view kOld = "old";
constexpr std::string_view kJournalName = "journal";
// The folders the stores open with, so a restored folder is complete before it is traded in.
constexpr std::array<std::string_view, 4> kStoreFolders = {"tasks", "reminders", "statuses",
                                                           "task_groups"};

using Fill = std::function<std::expected<void, Error>(Folder& staging)>;

std::unexpected<Error> failed_at(const Folder& folder, std::string_view name,
                                 const OsError& error) {
  return std::unexpected(Error::io(file::path_in(folder, name), error));
}

std::expected<void, Error> sync(Folder& folder) {
  if (auto synced = folder.sync(); !synced) {
    return std::unexpected(Error::io(folder.path(), synced.error()));
  }
  return {};
}

std::expected<void, Error> remove_tree_at(Folder& folder, std::string_view name) {
  if (auto removed = file::remove_tree_in(folder, name); !removed) {
    return std::unexpected(Error::io(removed.error().path, removed.error().source));
  }
  return {};
}

// Returns the folder `name` of `holder` opened, or null when there is none.
std::expected<std::unique_ptr<Folder>, Error> open_if_there(Folder& holder, std::string_view name) {
  auto opened = holder.open_folder(name);
  if (opened) return std::move(*opened);
  if (opened.error().is_not_found()) return nullptr;
  return failed_at(holder, name, opened.error());
}

// The data folder and the restore's work folder in it, opened.
struct Places {
  std::unique_ptr<Folder> data{};
  std::unique_ptr<Folder> work{};
};

std::expected<std::unique_ptr<Folder>, Error> open_data(const Context& context) {
  auto data = context.file_system->open_folder(context.data_dir, file::Links::kFollow);
  if (!data) return std::unexpected(Error::io(context.data_dir, data.error()));
  return std::move(*data);
}

// Returns the folder at the plain relative path `relative` below `root`, every step opened without
// following a link.
std::expected<std::unique_ptr<Folder>, file::OsError> open_below(Folder& root,
                                                                 std::string_view relative) {
  std::unique_ptr<Folder> current;
  for (const std::string_view part : parts_of(relative)) {
    auto next = (current ? *current : root).open_folder(part);
    if (!next) return std::unexpected(next.error());
    current = std::move(*next);
  }
  return current;
}

// The kept-aside folder of a trade, opened where its journal names it at its first use. When it
// cannot be opened there (the backups folder is unknown or elsewhere now, or a link stands in its
// place), a new one is made in the data folder's "_backup", so that what it is to hold is moved
// into a folder of the app's and never through a link.
class Aside {
 public:
  Aside(const Context& context, Folder& data, const Journal& journal,
        const std::optional<std::string>& backups_dir)
      : context_(context), data_(data), journal_(journal), backups_dir_(backups_dir) {}

  std::expected<Folder*, Error> folder() {
    if (folder_) return folder_.get();
    if (journal_.kept_aside) {
      const KeptAside& kept = *journal_.kept_aside;
      std::expected<std::unique_ptr<Folder>, file::OsError> opened =
          std::unexpected(file::OsError::from_code(ENOENT));
      std::string shown;
      if (kept.root == KeptAside::Root::kData) {
        shown = store::fs::append_name(context_.data_dir, kept.relative);
        opened = open_below(data_, kept.relative);
      } else if (backups_dir_ && !backups_dir_->empty()) {
        shown = store::fs::append_name(*backups_dir_, kept.relative);
        auto backups = context_.file_system->open_folder(*backups_dir_, file::Links::kFollow);
        if (backups) {
          opened = open_below(**backups, kept.relative);
        } else {
          opened = std::unexpected(backups.error());
        }
      }
      if (opened) {
        folder_ = std::move(*opened);
        path_ = std::move(shown);
        return folder_.get();
      }
      fmt::print(stderr,
                 "restore: the kept-aside folder {} cannot be used ({}); a new one is made\n",
                 shown.empty() ? kept.relative : shown, opened.error().display());
    }
    TESSEL_TRY_VOID(make_in_data());
    fmt::print(stderr, "restore: what the restore keeps aside is in {}\n", path_);
    return folder_.get();
  }

  const std::string& path() const { return path_; }
  bool opened() const { return folder_ != nullptr; }

 private:
  std::expected<void, Error> make_in_data() {
    const std::string kept_path = store::fs::append_name(context_.data_dir, kKeptFolder);
    if (auto made = data_.make_folder(kKeptFolder, 0700); !made && made.error().code() != EEXIST) {
      return failed_at(data_, kKeptFolder, made.error());
    }
    auto kept = data_.open_folder(kKeptFolder);
    if (!kept) return failed_at(data_, kKeptFolder, kept.error());
    for (int attempt = 1; attempt <= 1000; ++attempt) {
      const std::string name = attempt == 1 ? std::string(kKeptAsidePrefix)
                                            : fmt::format("{}-{}", kKeptAsidePrefix, attempt);
      auto made = (*kept)->make_folder(name, 0700);
      if (!made && made.error().code() == EEXIST) continue;
      if (!made) return failed_at(**kept, name, made.error());
      auto opened = (*kept)->open_folder(name);
      if (!opened) return failed_at(**kept, name, opened.error());
      TESSEL_TRY_VOID(sync(**kept));
      TESSEL_TRY_VOID(sync(data_));
      folder_ = std::move(*opened);
      path_ = store::fs::append_name(kept_path, name);
      return {};
    }
    return failed_at(**kept, kKeptAsidePrefix, file::OsError::from_code(EEXIST));
  }

  const Context& context_;
  Folder& data_;
  const Journal& journal_;
  const std::optional<std::string>& backups_dir_;
  std::unique_ptr<Folder> folder_;
  std::string path_;
};

// Moves every entry of `from` into `to` under the same name, but with `movable` set those the data
// folder keeps in place; a name already taken in `to` is a failure.
std::expected<void, Error> move_entries(const Context& context, Folder& from, Folder& to,
                                        bool movable) {
  auto entries = from.list();
  if (!entries) return std::unexpected(Error::io(from.path(), entries.error()));
  for (const file::FolderEntry& entry : *entries) {
    if (movable && context.keeps_in_place(entry.name)) continue;
    if (auto moved = from.rename(entry.name, to, entry.name, file::Replace::kNever); !moved) {
      if (moved.error().is_not_found()) continue;
      return failed_at(from, entry.name, moved.error());
    }
  }
  TESSEL_TRY_VOID(sync(to));
  return sync(from);
}

// Moves the staged entries into the data folder. What stands in the way of one is taken out of
// it first: an empty folder (as opening the stores makes) is removed, anything else is moved into
// the kept-aside folder; nothing is replaced or removed with content.
std::expected<void, Error> move_in(Folder& staged, Folder& data, Aside& aside) {
  auto entries = staged.list();
  if (!entries) return std::unexpected(Error::io(staged.path(), entries.error()));
  for (const file::FolderEntry& entry : *entries) {
    auto moved = staged.rename(entry.name, data, entry.name, file::Replace::kNever);
    if (!moved && moved.error().code() == EEXIST) {
      if (auto removed = data.remove_folder(entry.name); !removed) {
        TESSEL_TRY(Folder * kept, aside.folder());
        if (auto set_aside = data.rename(entry.name, *kept, entry.name, file::Replace::kNever);
            !set_aside && !set_aside.error().is_not_found()) {
          return failed_at(data, entry.name, set_aside.error());
        }
        TESSEL_TRY_VOID(sync(*kept));
      }
      moved = staged.rename(entry.name, data, entry.name, file::Replace::kNever);
    }
    if (!moved) {
      if (moved.error().is_not_found()) continue;
      return failed_at(staged, entry.name, moved.error());
    }
  }
  TESSEL_TRY_VOID(sync(data));
  return sync(staged);
}

// Moves the entry `relative` of the old folder to the same place under `to_root`, unless it is
// gone from the old one; folders on the way are created. With `durable`, both folders are synced.
std::expected<void, Error> carry(Folder& old_root, Folder& to_root, const std::string& to_path,
                                 std::string_view relative, bool durable) {
  const std::vector<std::string_view> parts = parts_of(relative);
  std::unique_ptr<Folder> holder;
  Folder* from = &old_root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    TESSEL_TRY(holder, open_if_there(*from, parts[i]));
    if (!holder) return {};
    from = holder.get();
  }
  if (auto status = from->status(parts.back()); !status) {
    if (status.error().is_not_found()) return {};
    return failed_at(*from, parts.back(), status.error());
  }
  FolderWriter writer(to_root, to_path);
  TESSEL_TRY(Folder * to,
             writer.folder(std::vector<std::string_view>(parts.begin(), parts.end() - 1)));
  if (auto moved = from->rename(parts.back(), *to, parts.back(), file::Replace::kNever); !moved) {
    return failed_at(*from, parts.back(), moved.error());
  }
  if (!durable) return {};
  TESSEL_TRY_VOID(sync(*to));
  return sync(*from);
}

// Returns whether the entry `relative` is still in the old folder.
std::expected<bool, Error> still_in(Folder& old_root, std::string_view relative) {
  const std::vector<std::string_view> parts = parts_of(relative);
  std::unique_ptr<Folder> holder;
  Folder* from = &old_root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    TESSEL_TRY(holder, open_if_there(*from, parts[i]));
    if (!holder) return false;
    from = holder.get();
  }
  if (auto status = from->status(parts.back()); !status) {
    if (status.error().is_not_found()) return false;
    return failed_at(*from, parts.back(), status.error());
  }
  return true;
}

// Moves what no archive holds from the old folder into the kept-aside folder.
std::expected<void, Error> keep_aside(Folder& old, const Journal& journal, Aside& aside) {
  for (const std::string& relative : journal.left_out) {
    TESSEL_TRY(const bool there, still_in(old, relative));
    if (!there) continue;
    TESSEL_TRY(Folder * kept, aside.folder());
    TESSEL_TRY_VOID(carry(old, *kept, aside.path(), relative, false));
  }
  if (!aside.opened()) return {};
  TESSEL_TRY(Folder * kept, aside.folder());
  if (auto synced = kept->sync_file_system(); !synced) {
    return std::unexpected(Error::io(aside.path(), synced.error()));
  }
  return {};
}

// Lets the old folder go: moved aside for the leftover removal when there is one, else removed.
std::expected<void, Error> let_old_go(const Context& context, Places& places) {
  if (context.leftovers == nullptr) return remove_tree_at(*places.work, kOld);
  for (int number = 1;; ++number) {
    const std::string name = replaced_name(number);
    auto moved = places.work->rename(kOld, *places.data, name, file::Replace::kNever);
    if (moved) {
      TESSEL_TRY_VOID(sync(*places.data));
      TESSEL_TRY_VOID(sync(*places.work));
      context.leftovers->remove_later(file::path_in(*places.data, name));
      return {};
    }
    if (moved.error().is_not_found()) return {};
    if (moved.error().code() != EEXIST) return failed_at(*places.work, kOld, moved.error());
  }
}

// Removes the work folder, its journal first, and makes that durable.
std::expected<void, Error> remove_work(Places& places) {
  if (auto removed = places.work->remove_file(kJournalName);
      !removed && !removed.error().is_not_found()) {
    return failed_at(*places.work, kJournalName, removed.error());
  }
  TESSEL_TRY_VOID(sync(*places.work));
  TESSEL_TRY_VOID(remove_tree_at(*places.data, kRestoreFolder));
  return sync(*places.data);
}

// Undoes a trade that has not finished moving the old entries out: they move back, and the work
// folder and an empty kept-aside folder go.
std::expected<void, Error> roll_back(const Context& context, Places& places, const Journal& journal,
                                     const std::optional<std::string>& backups_dir) {
  TESSEL_TRY(auto old, open_if_there(*places.work, kOld));
  if (old) TESSEL_TRY_VOID(move_entries(context, *old, *places.data, false));
  if (journal.kept_aside) {
    // The kept-aside folder goes only when it is empty, reached without following a link.
    const KeptAside& kept = *journal.kept_aside;
    const std::vector<std::string_view> parts = parts_of(kept.relative);
    std::string holder_path(kept.relative.substr(0, kept.relative.size() - parts.back().size()));
    if (!holder_path.empty()) holder_path.pop_back();
    std::unique_ptr<Folder> root;
    if (kept.root == KeptAside::Root::kBackups && backups_dir && !backups_dir->empty()) {
      if (auto opened = context.file_system->open_folder(*backups_dir, file::Links::kFollow)) {
        root = std::move(*opened);
      }
    }
    Folder* base = kept.root == KeptAside::Root::kData ? places.data.get() : root.get();
    if (base != nullptr) {
      std::unique_ptr<Folder> holder;
      if (!holder_path.empty()) {
        if (auto opened = open_below(*base, holder_path)) holder = std::move(*opened);
      }
      Folder* in = holder_path.empty() ? base : holder.get();
      if (in != nullptr) (void)in->remove_folder(parts.back());
    }
  }
  TESSEL_TRY_VOID(remove_tree_at(*places.data, kRestoreFolder));
  return sync(*places.data);
}

// Finishes a trade whose old entries are all out: the new ones move in, the backups folder
// comes back, what no archive holds moves aside and the old folder goes. Each step can run again.
std::expected<void, Error> roll_forward(const Context& context, Places& places,
                                        const Journal& journal,
                                        const std::optional<std::string>& backups_dir) {
  Aside aside(context, *places.data, journal, backups_dir);
  TESSEL_TRY(auto staged, open_if_there(*places.work, kNew));
  if (staged) TESSEL_TRY_VOID(move_in(*staged, *places.data, aside));
  TESSEL_TRY(auto old, open_if_there(*places.work, kOld));
  if (old) {
    if (journal.backups_folder) {
      TESSEL_TRY_VOID(carry(*old, *places.data, context.data_dir, *journal.backups_folder, true));
    }
    TESSEL_TRY_VOID(keep_aside(*old, journal, aside));
    old.reset();
    TESSEL_TRY_VOID(let_old_go(context, places));
  }
  if (staged) {
    staged.reset();
    TESSEL_TRY_VOID(remove_tree_at(*places.work, kNew));
  }
  return sync(*places.work);
}

// Adds to the staging folder the folders the stores open with that it lacks.
std::expected<void, Error> complete(Folder& staging) {
  for (const std::string_view name : kStoreFolders) {
    if (auto made = staging.make_folder(name, 0700); !made && made.error().code() != EEXIST) {
      return failed_at(staging, name, made.error());
    }
  }
  return {};
}

// Writes the new content into the work folder's staging folder and makes it durable.
std::expected<void, Error> stage(const Context& context, Places& places, const Journal& journal,
                                 const Fill& fill) {
  Journal staging = journal;
  staging.phase = Journal::Phase::kStaging;
  TESSEL_TRY_VOID(write_journal(context, staging));
  for (const std::string_view name : {kNew, kOld}) {
    if (auto made = places.work->make_folder(name, 0700); !made) {
      return failed_at(*places.work, name, made.error());
    }
  }
  auto staged = places.work->open_folder(kNew);
  if (!staged) return failed_at(*places.work, kNew, staged.error());
  TESSEL_TRY_VOID(fill(**staged));
  TESSEL_TRY_VOID(complete(**staged));
  if (auto synced = (*staged)->sync_file_system(); !synced) {
    return std::unexpected(Error::io((*staged)->path(), synced.error()));
  }
  return {};
}

// Moves the data folder's own entries out, recording that the trade has begun.
std::expected<void, Error> move_out(const Context& context, Places& places,
                                    const Journal& journal) {
  Journal moving_out = journal;
  moving_out.phase = Journal::Phase::kMovingOut;
  TESSEL_TRY_VOID(write_journal(context, moving_out));
  auto old = places.work->open_folder(kOld);
  if (!old) return failed_at(*places.work, kOld, old.error());
  return move_entries(context, *places.data, **old, true);
}

}  // namespace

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

std::expected<void, Error> trade_in(const Context& context, const Journal& journal,
                                    const std::optional<std::string>& backups_dir,
                                    const Fill& fill) {
  if (auto made = file::make_dir(*context.file_system, context.data_dir); !made) {
    return std::unexpected(Error::io(context.data_dir, made.error()));
  }
  Places places;
  TESSEL_TRY(places.data, open_data(context));
  // A work folder without a journal holds nothing of value (recover() ran before).
  TESSEL_TRY_VOID(remove_tree_at(*places.data, kRestoreFolder));
  if (auto made = places.data->make_folder(kRestoreFolder, 0700); !made) {
    return failed_at(*places.data, kRestoreFolder, made.error());
  }
  auto work = places.data->open_folder(kRestoreFolder);
  if (!work) return failed_at(*places.data, kRestoreFolder, work.error());
  places.work = std::move(*work);
  TESSEL_TRY_VOID(sync(*places.data));

  if (auto staged = stage(context, places, journal, fill); !staged) {
    (void)roll_back(context, places, journal, backups_dir);
    return staged;
  }
  if (auto moved = move_out(context, places, journal); !moved) {
    (void)roll_back(context, places, journal, backups_dir);
    return moved;
  }
  Journal moving_in = journal;
  moving_in.phase = Journal::Phase::kMovingIn;
  if (auto written = write_journal(context, moving_in); !written) {
    (void)roll_back(context, places, journal, backups_dir);
    return written;
  }
  // The trade is made: from here on a failure leaves the journal for recover() to finish.
  TESSEL_TRY_VOID(roll_forward(context, places, moving_in, backups_dir));
  if (!journal.version) return remove_work(places);
  return {};
}

std::expected<void, Error> recover(
    const Context& context,
    const std::function<std::expected<void, std::string>(std::int64_t)>& record_version,
    const std::optional<std::string>& backups_dir) {
  TESSEL_TRY(std::optional<Journal> journal, read_journal(context));
  if (journal && journal->earlier_kept_aside) {
    journal->kept_aside = place_of_earlier(context, *journal->earlier_kept_aside, backups_dir);
    if (!journal->kept_aside) {
      fmt::print(stderr,
                 "restore: the kept-aside folder {} lies outside the data and backups folders; a "
                 "new one is made\n",
                 *journal->earlier_kept_aside);
    }
  }
  const std::string work_path = store::fs::append_name(context.data_dir, kRestoreFolder);
  if (!journal && !context.file_system->status(work_path, file::Links::kDoNotFollow).has_value()) {
    return {};
  }
  Places places;
  TESSEL_TRY(places.data, open_data(context));
  if (!journal) {
    TESSEL_TRY_VOID(remove_tree_at(*places.data, kRestoreFolder));
    return sync(*places.data);
  }
  auto work = places.data->open_folder(kRestoreFolder);
  if (!work) return failed_at(*places.data, kRestoreFolder, work.error());
  places.work = std::move(*work);
  if (journal->phase != Journal::Phase::kMovingIn) {
    return roll_back(context, places, *journal, backups_dir);
  }
  TESSEL_TRY_VOID(roll_forward(context, places, *journal, backups_dir));
  if (journal->version && record_version) {
    if (auto recorded = record_version(*journal->version); !recorded) {
      return std::unexpected(Error::invalid(journal_path(context), recorded.error()));
    }
  }
  return remove_work(places);
}

std::expected<void, Error> finish(const Context& context) {
  Places places;
  TESSEL_TRY(places.data, open_data(context));
  TESSEL_TRY(places.work, open_if_there(*places.data, kRestoreFolder));
  if (!places.work) return {};
  return remove_work(places);
}

std::expected<Folder*, Error> FolderWriter::folder(const std::vector<std::string_view>& parts) {
  if (parts.empty()) return &root_;
  std::string relative;
  for (const std::string_view part : parts) {
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  if (cached_ && relative == cached_relative_) return cached_.get();
  cached_.reset();
  std::unique_ptr<Folder> current;
  std::string path = shown_as_;
  for (const std::string_view part : parts) {
    Folder& holder = current ? *current : root_;
    path = store::fs::append_name(path, part);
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

std::expected<std::unique_ptr<file::WritableFile>, Error> FolderWriter::create_file(
    const std::vector<std::string_view>& parts, std::string_view name) {
  TESSEL_TRY(Folder * holder,
             folder(std::vector<std::string_view>(parts.begin(), parts.end() - 1)));
  auto file = holder->create_file(parts.back(), file::Existing::kFail, 0600);
  if (!file) {
    return std::unexpected(Error::io(store::fs::append_name(shown_as_, name), file.error()));
  }
  return std::move(*file);
}

}  // namespace tessel::migration::backup
