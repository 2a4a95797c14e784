/*
 * Judges the data folder before a run by its stored version and, where that is 0, by what it
 * holds. A version above 0 settles the answer alone. At 0 the folder is walked, since it may be a
 * new folder (fresh) or hold data from before versions were stored (behind).
 */
#include "tessel/migration/admit.hpp"

#include "tessel/migration/backup.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::admit {

std::expected<bool, Error> holds_a_file_in(const Context& context, std::string_view folder,
                                           std::string_view relative) {
  auto entries = context.file_system->list_folder(folder);
  if (!entries) return std::unexpected(Error::io(folder, entries.error()));
  for (const file::FolderEntry& entry : *entries) {
    const std::string path =
        relative.empty() ? entry.name : std::string(relative) + "/" + entry.name;
    if (entry.type != file::FileType::kFolder) {
      // Settings files are no data: a folder with nothing else in it still counts as fresh.
      if (context.is_settings_file(path)) continue;
      return true;
    }
    // Skipped at the top level only; deeper down, a folder of this name is searched like the
    // others.
    if (relative.empty() && entry.name == backup::kKeptFolder) continue;
    auto below = holds_a_file_in(context, store::fs::append_name(folder, entry.name), path);
    // A found file or an error ends the whole walk at once.
    if (!below || *below) return below;
  }
  return false;
}

std::expected<Admission, runner::RunError> admit_store(std::int64_t stored_version,
                                                       const Context& context) {
  using runner::RunError;
  if (stored_version < 0) {
    return std::unexpected(RunError(RunError::NegativeVersion{stored_version}));
  }
  if (stored_version >= runner::latest_version()) return Admission::kCurrent;
  if (stored_version > 0) return Admission::kBehind;
  auto entries = context.file_system->list_folder(context.data_dir);
  if (!entries) {
    if (entries.error().is_not_found()) return Admission::kFresh;
    return std::unexpected(
        RunError(RunError::FolderUnreadable{Error::io(context.data_dir, entries.error())}));
  }
  auto holds = holds_a_file_in(context, context.data_dir, "");
  if (!holds) return std::unexpected(RunError(RunError::FolderUnreadable{holds.error()}));
  return *holds ? Admission::kBehind : Admission::kFresh;
}

}  // namespace tessel::migration::admit
