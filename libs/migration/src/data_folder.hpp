// The restore's work on the disk, all or nothing: the new folder is written into a staging folder
// beside the data folder (so on the same file system), made durable, and traded with the data
// folder in one rename; what the data folder keeps (the "_backup" folder, a backups folder inside
// it, the settings' kept copies) then moves across, and the old folder is removed, or set aside for
// a leftover removal (leftovers.hpp) when the context has one. A journal
// beside the data folder says how far a restore came, so that one interrupted at any moment is
// rolled back (not yet traded) or finished (traded) by the next start-up, restore or migration.
// Every call goes through the context's file system, and no symbolic link is followed below the
// data folder.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/folder.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// Returns the parts of a relative path split at each "/" (empty parts kept).
[[nodiscard]] std::vector<std::string_view> parts_of(std::string_view path);

// The places beside a data folder that a restore uses, found from its canonical path.
struct Staging {
  std::string data_dir;   // the data folder's canonical path
  std::string parent;     // the folder that holds it
  std::string data_name;  // its name there
  std::string staging_name;
  std::string journal_name;
  std::string migration_name;  // the mark of a migration under way

  [[nodiscard]] std::string staging_path() const;
  [[nodiscard]] std::string journal_path() const;
  [[nodiscard]] std::string migration_path() const;
};

// Returns the staging places of the context's data folder (which need not exist yet).
[[nodiscard]] std::expected<Staging, Error> staging_of(const Context& context);

// What a restore records in its journal: how far it came, the version to record once it is
// done (none for a migration's own rollback), and the backups folder's path inside the data
// folder that moves across to the new folder (none when it lies elsewhere).
struct Journal {
  enum class Phase { kStaging, kSwapped } phase = Phase::kStaging;
  std::optional<std::int64_t> version;
  std::optional<std::string> kept_backups;
};

// Writes the new data folder into a staging folder and trades it in. The caller gives the
// journal to record and fills the staging folder with `fill` (its handle), after which the
// folder is made complete with the folders the stores open with, takes a copy of the settings
// file when that lies in the data folder, is made durable, and is traded with the data folder;
// then the kept entries move across and the old folder is removed. A failure before the trade
// leaves the data folder as it was, and no staging folder or journal; one after it leaves the new
// folder in place and the journal for recovery to finish.
class FolderSwap {
 public:
  FolderSwap(const Context& context, Staging staging)
      : context_(context), staging_(std::move(staging)) {}

  [[nodiscard]] std::expected<void, Error> run(
      const Journal& journal,
      const std::function<std::expected<void, Error>(file::Folder& staging)>& fill);

 private:
  const Context& context_;
  Staging staging_;
};

// Finds a restore interrupted at any point and rolls it back or finishes it; with a version in
// its journal, `record_version` records it (its failure text is returned in an Error::Invalid on
// the journal). Does nothing when there is no journal.
[[nodiscard]] std::expected<void, Error> recover(
    const Context& context,
    const std::function<std::expected<void, std::string>(std::int64_t)>& record_version);

// Removes the journal of a finished restore once its version is recorded.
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
