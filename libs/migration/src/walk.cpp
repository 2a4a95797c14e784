/*
 * Walks the data folder depth first and copies its files into a zip archive, or, when given no
 * writer, only looks for entries that cannot be archived. walk_data_folder opens the folder and
 * hands it to a Walk, whose run keeps a stack of open folders and passes each entry to add. That
 * skips the entry, enters it, copies it, or reports it through unarchivable and unreadable, where
 * the rules decide between failing and noting it. The identities of the settings files are
 * collected after the top folder is listed and before any entry is added, as later checks compare
 * against them.
 */
#include "walk.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/backup.hpp"

namespace tessel::migration::backup {
namespace {

using file::FileType;
using file::OsError;

constexpr std::size_t kCopyBlock = 1024 * 1024;

constexpr std::string_view kNotUtf8 = "a file name that is not UTF-8 cannot be archived";
constexpr std::string_view kLinkOutside =
    "a symbolic link that leads outside the data folder cannot be archived";
constexpr std::string_view kLinkNowhere = "a symbolic link that leads nowhere cannot be archived";
constexpr std::string_view kLinkToFolder = "a symbolic link to a folder cannot be archived";
constexpr std::string_view kLinkToSettings =
    "a symbolic link to the settings file cannot be archived, as backups never hold the settings";
constexpr std::string_view kHardLinkToSettings =
    "a hard link to the settings file cannot be archived, as backups never hold the settings";
constexpr std::string_view kMounted =
    "another file system is mounted on this folder, which no backup holds and no restore moves: "
    "unmount it or move it out of the data folder first";
constexpr std::string_view kSpecial = "a pipe, socket or device cannot be archived";
constexpr std::string_view kNestedKeptFolder = "a folder named _backup is never archived";

// The limit counts the entry itself, so the folders above it may be one fewer.
std::string too_deep() {
  return fmt::format("it lies deeper than {} folders, more than a restore accepts",
                     kDeepestEntry - 1);
}

std::string too_long() {
  return fmt::format("its path is longer than {} bytes, more than a restore accepts",
                     kLongestEntryName);
}

std::string unreadable_entry(const OsError& error) {
  return fmt::format("it cannot be read: {}", error.display());
}

// Where a symbolic link leads, as far as the walk cares.
std::string_view link_failure(const OsError& error) {
  // Sorts the errors of following a link into reasons to leave it out. An empty result means that
  // the error says nothing about the link's target, and the callers then report it as a read
  // error.
  if (error.code() == EXDEV) return kLinkOutside;
  if (error.is_not_found() || error.code() == ELOOP || error.code() == ENOTDIR) return kLinkNowhere;
  if (error == OsError::not_regular_file()) return kSpecial;
  if (error.code() == EISDIR) return kLinkToFolder;
  return {};
}

// Good for one run, which moves the list of left-out entries away. It keeps references to the
// context and the rules and a view of the archive path, so these must outlive it.
class Walk {
 public:
  Walk(const Context& context, std::string_view archive_path, zip::Writer* writer,
       const WalkRules& rules)
      : context_(context), archive_path_(archive_path), writer_(writer), rules_(rules) {}

  std::expected<std::vector<LeftOut>, Error> run(std::unique_ptr<file::Folder> root,
                                                 std::uint64_t device) {
    // Stays valid through the loop: the folder object is owned by the bottom level, which is
    // popped last, and it does not move in memory when the list of levels grows.
    root_ = root.get();
    TESSEL_TRY_VOID(enter(std::move(root), "", device));
    TESSEL_TRY_VOID(note_settings_files());
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      // The entry is copied and the index advanced before the call to add, which may push a level
      // and so move the one referred to here. When the walk comes back to this folder it goes on
      // with the next entry.
      const file::FolderEntry entry = level.entries[level.next++];
      TESSEL_TRY_VOID(add(levels_.back(), entry));
    }
    return std::move(left_out_);
  }

 private:
  // One open folder on the way from the data folder to the present place; `next` is the index of
  // the first entry not yet handled.
  struct Level {
    std::unique_ptr<file::Folder> folder;
    std::vector<file::FolderEntry> entries;
    std::size_t next = 0;
    std::string relative;  // "" for the data folder itself
    std::uint64_t device = 0;
  };
  // An inode number is unique only within its file system, so both numbers are needed to tell
  // files apart.
  struct Identity {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const Identity&) const = default;
  };

  std::expected<void, Error> enter(std::unique_ptr<file::Folder> folder, std::string relative,
                                   std::uint64_t device) {
    auto entries = folder->list();
    if (!entries) {
      // If the data folder itself cannot be listed the walk fails whatever the rules say; a folder
      // below it may be noted and passed over.
      if (relative.empty()) return std::unexpected(Error::io(folder->path(), entries.error()));
      return unreadable(folder->path(), relative, entries.error());
    }
    // In name order, so that the same folder always gives the same archive.
    std::sort(
        entries->begin(), entries->end(),
        [](const file::FolderEntry& a, const file::FolderEntry& b) { return a.name < b.name; });
    levels_.push_back(
        Level{std::move(folder), std::move(*entries), 0, std::move(relative), device});
    return {};
  }

  // Notes which files the settings file and its copies are, wherever they lie, so that no other
  // name of theirs in the data folder (a symbolic or a hard link) archives them.
  std::expected<void, Error> note_settings_files() {
    if (levels_.empty()) return {};
    for (const file::FolderEntry& entry : levels_.front().entries) {
      if (!context_.is_settings_file_or_copy(entry.name)) continue;
      if (auto status = root_->status(entry.name)) {
        settings_files_.push_back(Identity{status->device, status->inode});
      }
    }
    if (!context_.settings_file) return {};
    file::FileSystem& file_system = *context_.file_system;
    const std::string& settings = *context_.settings_file;
    // Links are followed, so the identity is that of the file which really holds the settings.
    if (auto status = file_system.status(settings, file::Links::kFollow)) {
      settings_files_.push_back(Identity{status->device, status->inode});
    }
    // Beside a settings file outside the data folder, its kept copies and temporary files.
    const std::string name(gocompat::filepath::base(settings));
    auto beside = file_system.open_folder(file::parent_folder(settings), file::Links::kFollow);
    if (!beside) return {};
    auto entries = (*beside)->list();
    if (!entries) return {};
    for (const file::FolderEntry& entry : *entries) {
      // For a settings file named settings.json this matches "settings.json.corrupt-1" and
      // ".settings-x.json", but not "settings.json.bak".
      const bool copy = entry.name.starts_with(name + ".corrupt-") ||
                        (entry.name.starts_with(".settings-") && entry.name.ends_with(".json"));
      if (!copy || entry.type != FileType::kRegular) continue;
      if (auto status = (*beside)->status(entry.name)) {
        settings_files_.push_back(Identity{status->device, status->inode});
      }
    }
    return {};
  }

  // Whether the open file is the settings file or one of its copies under another name.
  bool is_settings_file(const file::ReadableFile& file) const {
    // Uses the identity of the open file, so the file checked is the very one whose bytes are
    // copied next.
    return std::ranges::find(settings_files_, Identity{file.device(), file.inode()}) !=
           settings_files_.end();
  }

  // Fails or notes the entry at `relative` (shown as `full`) that no archive can hold.
  std::expected<void, Error> unarchivable(std::string_view full, std::string_view relative,
                                          std::string reason) {
    if (rules_.unarchivable == Unarchivable::kFail) {
      return std::unexpected(Error::invalid(full, std::move(reason)));
    }
    left_out_.push_back(LeftOut{std::string(relative), std::move(reason)});
    return {};
  }

  // Fails with the system's error on `full`, or notes the entry as one that cannot be read.
  std::expected<void, Error> unreadable(std::string_view full, std::string_view relative,
                                        const OsError& error) {
    if (rules_.unarchivable == Unarchivable::kFail) {
      return std::unexpected(Error::io(full, error));
    }
    // Only reached when entries are to be noted, so this call adds to the list and does not fail.
    return unarchivable(full, relative, unreadable_entry(error));
  }

  // The order of the checks matters: names that are skipped on purpose come first, so they are not
  // reported for their encoding, length or type.
  std::expected<void, Error> add(Level& level, const file::FolderEntry& entry) {
    const std::string full = file::path_in(*level.folder, entry.name);
    // Entries of the data folder get no leading slash: "x" at the top, "a/x" inside "a".
    const std::string relative =
        level.relative.empty() ? entry.name : level.relative + "/" + entry.name;
    // Applies to the top level only; the same name deeper down goes through the checks below like
    // any other entry.
    if (level.relative.empty() &&
        (context_.keeps_in_place(entry.name) || is_work_name(entry.name))) {
      return {};
    }
    if (entry.type == FileType::kFolder && relative == rules_.backups_folder) return {};
    // Unlike other entries that are left out, this one does not fail the walk under kFail; it is
    // only mentioned when the rules ask for notes.
    if (entry.type == FileType::kFolder && entry.name == kKeptFolder) {
      if (rules_.unarchivable == Unarchivable::kNote) {
        left_out_.push_back(LeftOut{relative, std::string(kNestedKeptFolder)});
      }
      return {};
    }
    if (!base::utf8::is_valid(entry.name))
      return unarchivable(full, relative, std::string(kNotUtf8));
    if (relative.size() > kLongestEntryName) return unarchivable(full, relative, too_long());
    switch (entry.type) {
      case FileType::kFolder: {
        // The data folder counts as a level. With a limit of 3, "a" and "a/b" can be entered and
        // the file "a/b/x" archived, but the folder "a/b/c" is refused.
        if (levels_.size() >= kDeepestEntry) return unarchivable(full, relative, too_deep());
        // A folder on which something is mounted (another file system, or a folder bound there
        // from elsewhere, which keeps the device) can be neither moved nor removed
        // with the rest, so a restore could neither keep it aside nor replace it: it stops a
        // restore as it stops a backup, before anything changes.
        auto status = level.folder->status(entry.name);
        if (!status) {
          // The folder vanished after it was listed, which is treated as if it had not been there.
          // Files and links are handled alike further down.
          if (status.error().is_not_found()) return {};
          return unreadable(full, relative, status.error());
        }
        if (status->device != level.device || status->mount_root) {
          return std::unexpected(Error::invalid(full, std::string(kMounted)));
        }
        auto child = level.folder->open_folder(entry.name);
        if (!child) {
          if (child.error().is_not_found()) return {};
          return unreadable(full, relative, child.error());
        }
        // `level` is not used after this: entering may move the list of levels.
        return enter(std::move(*child), relative, status->device);
      }
      case FileType::kRegular: {
        // Without an archive to write, regular files are accepted by their listed type and not
        // opened; folders and links are still examined.
        if (writer_ == nullptr) return {};
        auto file = level.folder->open_file(entry.name);
        if (!file) {
          if (file.error().is_not_found()) return {};
          // The entry was listed as a regular file but is something else by the time it is opened.
          if (file.error() == OsError::not_regular_file()) {
            return unarchivable(full, relative, std::string(kSpecial));
          }
          return unreadable(full, relative, file.error());
        }
        // Tested before add_file, so that no archive entry has been started for a file that is
        // then left out.
        if (is_settings_file(**file)) {
          return unarchivable(full, relative, std::string(kHardLinkToSettings));
        }
        return add_file(**file, full, relative);
      }
      case FileType::kSymbolicLink:
        return add_link(full, relative);
      case FileType::kOther:
        return unarchivable(full, relative, std::string(kSpecial));
    }
    return {};
  }

  // Archives the file that the link at `relative` leads to, when it stays inside the data folder.
  std::expected<void, Error> add_link(const std::string& full, const std::string& relative) {
    // Resolved from the data folder, not from the folder holding the link, so that a target
    // elsewhere inside the data folder still counts as inside.
    auto status = root_->status_beneath(relative);
    if (!status) {
      const std::string_view reason = link_failure(status.error());
      if (reason.empty()) return unreadable(full, relative, status.error());
      return unarchivable(full, relative, std::string(reason));
    }
    if (status->type == FileType::kFolder) {
      return unarchivable(full, relative, std::string(kLinkToFolder));
    }
    if (status->type != FileType::kRegular) {
      return unarchivable(full, relative, std::string(kSpecial));
    }
    if (std::ranges::find(settings_files_, Identity{status->device, status->inode}) !=
        settings_files_.end()) {
      return unarchivable(full, relative, std::string(kLinkToSettings));
    }
    if (writer_ == nullptr) return {};
    auto file = root_->open_file_beneath(relative);
    if (!file) {
      if (file.error().is_not_found()) return {};
      const std::string_view reason = link_failure(file.error());
      if (reason.empty()) return unreadable(full, relative, file.error());
      return unarchivable(full, relative, std::string(reason));
    }
    // The entry carries the link's name but holds the content of its target, so the archive
    // contains a plain file there.
    return add_file(**file, full, relative);
  }

  // Copies the open file `file` into a new entry named `relative`.
  std::expected<void, Error> add_file(file::ReadableFile& file, const std::string& full,
                                      const std::string& relative) {
    if (auto begun = writer_->begin_entry(relative); !begun) {
      return std::unexpected(write_failed(archive_path_, begun.error()));
    }
    buffer_.resize(kCopyBlock);
    std::uint64_t offset = 0;
    while (true) {
      auto got = file.read_at(offset, buffer_);
      // Fails whatever the rules say, unlike a file that cannot be opened: the archive entry has
      // already been begun and may hold part of the data.
      if (!got) return std::unexpected(Error::io(full, got.error()));
      // A read of zero bytes marks the end of the file. An empty file gets here on the first read
      // and leaves an entry without data.
      if (*got == 0) return {};
      // With reads that fill the 1 MiB buffer, a file of 2.5 MiB takes pieces of 1, 1 and 0.5 MiB
      // and a last read that returns nothing.
      offset += *got;
      auto written = writer_->write(std::string_view(buffer_.data(), *got));
      if (!written) return std::unexpected(write_failed(archive_path_, written.error()));
    }
  }

  const Context& context_;
  std::string_view archive_path_;
  // Null when the walk only checks; each use is reached after a test for that.
  zip::Writer* writer_;
  const WalkRules& rules_;
  file::Folder* root_ = nullptr;
  std::vector<Level> levels_;
  std::vector<Identity> settings_files_;
  std::vector<LeftOut> left_out_;
  // Kept between files so that the block is not allocated anew for each one.
  std::string buffer_;
};

}  // namespace

std::expected<std::vector<LeftOut>, Error> walk_data_folder(const Context& context,
                                                            std::string_view archive_path,
                                                            zip::Writer* writer,
                                                            const WalkRules& rules) {
  auto data = context.file_system->open_folder(context.data_dir, file::Links::kFollow);
  if (!data) {
    // Without a data folder there is nothing to archive or to complain about, so the result is an
    // empty list and not an error.
    if (data.error().is_not_found()) return std::vector<LeftOut>();
    return std::unexpected(Error::io(context.data_dir, data.error()));
  }
  // The device of the data folder is what its direct subfolders are compared with to notice a
  // mounted file system.
  auto status = context.file_system->status(context.data_dir, file::Links::kFollow);
  if (!status) return std::unexpected(Error::io(context.data_dir, status.error()));
  return Walk(context, archive_path, writer, rules).run(std::move(*data), status->device);
}

}  // namespace tessel::migration::backup
