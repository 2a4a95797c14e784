/*
 * Replaces a file's content in one step: the bytes go to a temporary file beside the target, which
 * is then renamed over it. Unless durability is kLater, the content is synced before the rename
 * and the parent folder after it, so the new name cannot become durable ahead of its bytes. Folder
 * creation likewise syncs each parent in which it makes a folder, working from the topmost missing
 * one down.
 */
#include "tessel/file/atomic_write.hpp"

#include <string>

#include "tessel/base/expected.hpp"

namespace tessel::file {
namespace {

constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

[[nodiscard]] std::expected<void, OsError> write_temporary(FileSystem& file_system,
                                                           const std::string& path,
                                                           std::string_view bytes,
                                                           Durability durability) {
  // A leftover from an interrupted write would make the kFail creation below fail; finding none is
  // the normal case.
  if (auto removed = file_system.remove_file(path); !removed && !removed.error().is_not_found()) {
    return std::unexpected(removed.error());
  }
  TESSEL_TRY(const auto file, file_system.create_file(path, Existing::kFail, kFileMode));
  TESSEL_TRY_VOID(file->append(bytes));
  // Without a sync, close is the last call that can report a failed write, so its result counts
  // here.
  if (durability == Durability::kLater) return file->close();
  TESSEL_TRY_VOID(file->sync());
  // The content is on stable storage: a failure to close can lose nothing.
  (void)file->close();
  return {};
}

[[nodiscard]] bool is_folder(FileSystem& file_system, std::string_view path) {
  const auto status = file_system.status(path, Links::kFollow);
  return status && status->type == FileType::kFolder;
}

// Creates `path` and its missing parents, and syncs the parent of each folder it creates.
[[nodiscard]] std::expected<void, OsError> make_dir_all(FileSystem& file_system,
                                                        std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return {};
  auto made = file_system.make_folder(path, kFolderMode);
  // With only "a" present, "a/b/c" fails here, the recursion makes "a/b" and syncs "a", and the
  // retry makes "a/b/c".
  if (!made && made.error().is_not_found()) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return made;  // the working folder itself is missing
    TESSEL_TRY_VOID(make_dir_all(file_system, path.substr(0, slash == 0 ? 1 : slash)));
    made = file_system.make_folder(path, kFolderMode);
  }
  if (!made) {
    // A folder already there, even through a link, counts as success, but its parent is not
    // synced.
    if (is_folder(file_system, path)) return {};
    return made;
  }
  return file_system.sync_folder(parent_folder(path));
}

}  // namespace

// "f" gives ".", "/f" gives "/" and "/a/f" gives "/a".
std::string parent_folder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::expected<void, FileError> write_atomic(FileSystem& file_system, std::string_view target,
                                            std::string_view bytes, Durability durability) {
  std::string temporary = std::string(target) + ".tmp";
  if (auto written = write_temporary(file_system, temporary, bytes, durability); !written) {
    return std::unexpected(FileError{std::move(temporary), written.error()});
  }
  if (auto renamed = file_system.rename(temporary, target); !renamed) {
    return std::unexpected(FileError{std::string(target), renamed.error()});
  }
  if (durability == Durability::kLater) return {};
  std::string folder = parent_folder(target);
  // On failure here the target already has the new bytes; only their surviving a power cut is in
  // doubt.
  if (auto synced = file_system.sync_folder(folder); !synced) {
    return std::unexpected(FileError{std::move(folder), synced.error()});
  }
  return {};
}

std::expected<void, OsError> make_dir(FileSystem& file_system, std::string_view folder) {
  return make_dir_all(file_system, folder);
}

}  // namespace tessel::file
