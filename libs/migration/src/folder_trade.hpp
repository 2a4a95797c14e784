// The restore's work on the data folder, all or nothing, done inside the data folder itself so that
// it works on any folder the app can write: a mount point, a folder whose parent cannot be
// written, a file system without an exchange rename. The new content is written into a staging
// folder in the restore's work folder (".tessel-restore/new"), made durable, and then traded in
// entry by entry under the journal (journal.hpp): the data folder's top-level entries, but those
// that stay in place (Context::keeps_in_place), move into ".tessel-restore/old", and the new ones
// move in. Cut short before every old entry is out, the trade is undone; once they are out, it is
// finished. Finishing carries the backups folder over when it lies inside the data folder, moves
// what the old folder held that no archive holds into the kept-aside folder, and lets the old
// folder go: it is removed, or moved to ".tessel-replaced-N" for a leftover removal
// (leftovers.hpp) when the context has one. The data folder itself is never moved, so the
// process's claim on it holds throughout. Every call goes through the context's file system, and
// no symbolic link is followed below the data folder.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// Returns the parts of a relative path split at each "/" (empty parts kept).
[[nodiscard]] std::vector<std::string_view> parts_of(std::string_view path);

// Writes the new content with `fill` (given the staging folder's handle), completes it with the
// folders the stores open with, makes it durable and trades it in, recording `journal` (its phase
// aside) as it goes. A failure before every old entry is out leaves the data folder as it was and
// no work folder; one after it leaves the journal for recover() to finish. With a version in the
// journal, the work folder stays until finish() once the caller has recorded it.
// `backups_dir` is the backups folder that a kept-aside folder of the journal is relative to.
[[nodiscard]] std::expected<void, Error> trade_in(
    const Context& context, const Journal& journal, const std::optional<std::string>& backups_dir,
    const std::function<std::expected<void, Error>(file::Folder& staging)>& fill);

// Finds a restore cut short at any point and undoes or finishes it; with a version in its
// journal, `record_version` records it (its failure text comes back as Error::Invalid on the
// journal). A work folder without a journal holds nothing of value and is removed. The kept-aside
// folder of the journal is looked for in `backups_dir` when it lies there (none: a new one is made
// in the data folder's "_backup" when anything must be kept aside).
[[nodiscard]] std::expected<void, Error> recover(
    const Context& context,
    const std::function<std::expected<void, std::string>(std::int64_t)>& record_version,
    const std::optional<std::string>& backups_dir = std::nullopt);

// Removes the journal and the work folder of a finished restore once its version is recorded.
[[nodiscard]] std::expected<void, Error> finish(const Context& context);

// Creates the files of a restore inside one folder handle. Folders on the way are created 0700
// and entered without following links; a symbolic link where a folder or the file should be fails
// with Error::Io rather than being followed.
class FolderWriter {
 public:
  // `root` is the folder written into; `shown_as` is the path errors name it by.
  FolderWriter(file::Folder& root, std::string shown_as)
      : root_(root), shown_as_(std::move(shown_as)) {}

  // Creates the new file whose path relative to the root has the non-empty `parts`, mode 0600,
  // and returns it open for writing; `name` is that path as one text.
  [[nodiscard]] std::expected<std::unique_ptr<file::WritableFile>, Error> create_file(
      const std::vector<std::string_view>& parts, std::string_view name);

  // Returns the folder `parts` of the root, creating what is missing.
  [[nodiscard]] std::expected<file::Folder*, Error> folder(
      const std::vector<std::string_view>& parts);

 private:
  file::Folder& root_;
  std::string shown_as_;
  std::string cached_relative_;
  std::unique_ptr<file::Folder> cached_;
};

}  // namespace tessel::migration::backup
