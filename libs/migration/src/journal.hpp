// The journal of a restore under way: a small file in the restore's work folder inside the data
// folder that says how far the trade of the folder's entries came, so that a restore cut short at
// any moment is undone or finished by whatever finds it next (start-up, a restore, a migration).
// It is written atomically and durably at each change of phase, and holds what finishing needs:
// the version to record, the backups folder to carry over, and what to move aside and where. Every
// folder it names is relative to the data folder or the backups folder: a journal that names an
// absolute path, a way up ("..") or a version no restore records is refused as damaged, so that
// nothing it says can lead the trade outside those folders. The first form, which the previous
// version wrote, named its kept-aside folder by its path; that folder is used only where it lies
// inside the data folder's "_backup" or the backups folder.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// Where the kept-aside folder of a restore lies: relative to the backups folder, or to the data
// folder (in its "_backup" folder).
struct KeptAside {
  enum class Root { kBackups, kData };
  Root root = Root::kBackups;
  std::string relative;

  bool operator==(const KeptAside&) const = default;
};

struct Journal {
  enum class Phase {
    kStaging,    // the new content is being written aside: undone when cut short
    kMovingOut,  // the data folder's entries are moving into the old folder: undone
    kMovingIn,   // the new entries are moving in: finished
  };
  Phase phase = Phase::kStaging;
  // The version the caller records once the restore is done; none for a migration's rollback.
  std::optional<std::int64_t> version{};
  // The backups folder's path relative to the data folder, when it lies inside it.
  std::optional<std::string> backups_folder{};
  // The folder where what no archive holds is moved, and those entries' paths relative to the
  // data folder.
  std::optional<KeptAside> kept_aside{};
  std::vector<std::string> left_out{};
  // The kept-aside folder as a journal of the first form names it, by its path as written then;
  // never written. Recovery takes it as `kept_aside` only where it lies in the data folder's
  // "_backup" or in the backups folder (place_of_earlier).
  std::optional<std::string> earlier_kept_aside{};

  bool operator==(const Journal&) const = default;
};

// Returns the path of the journal of the context's data folder.
[[nodiscard]] std::string journal_path(const Context& context);

// Returns the journal's bytes, and the journal those bytes hold (none when they are not one).
[[nodiscard]] std::string encode_journal(const Journal& journal);
[[nodiscard]] std::optional<Journal> decode_journal(std::string_view bytes);

// Writes the journal atomically and durably (its folder must exist).
[[nodiscard]] std::expected<void, Error> write_journal(const Context& context,
                                                       const Journal& journal);

// Writes, in place of a journal, the note that the work folder of a restore cut short was set
// aside at `set_aside` and could not be put back: read_journal refuses it with that text, so the
// data folder stays refused to records until it is set aside or another restore replaces it.
[[nodiscard]] std::expected<void, Error> write_set_aside_journal(const Context& context,
                                                                 std::string_view set_aside);

// Returns whether `path` is a relative path of plain names: not empty, no empty part, no "." or
// ".." part.
[[nodiscard]] bool is_plain_relative(std::string_view path);

// Returns where the first form's kept-aside folder `path` lies as the second form names it: below
// the data folder's "_backup", or below `backups_dir`, comparing the paths as written (cleaned),
// with no "." or ".." left in what follows; none anywhere else, where a new kept-aside folder is
// made instead. Nothing is read on disk: the folder is then opened a step at a time without
// following links, as the second form's is.
[[nodiscard]] std::optional<KeptAside> place_of_earlier(
    const Context& context, std::string_view path, const std::optional<std::string>& backups_dir);

// Returns the journal of a restore under way, none when there is none, or an error for a journal
// that cannot be read or is damaged (Error::Invalid on the journal).
[[nodiscard]] std::expected<std::optional<Journal>, Error> read_journal(const Context& context);

}  // namespace tessel::migration::backup
