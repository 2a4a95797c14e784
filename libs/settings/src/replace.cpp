#include "replace.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::settings {
namespace {

using file::OsError;

constexpr int kAttempts = 100;
constexpr std::string_view kNoFreeName = "no free temporary file name";

// Returns the folder that holds `path`: everything before its last "/", "/" for a file in the
// root, and "" for a bare name.
std::string parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// A temporary file being written; removed when it is dropped before it was renamed into place.
class TempFile {
 public:
  TempFile(file::FileSystem& file_system, std::string path,
           std::unique_ptr<file::WritableFile> file)
      : file_system_(&file_system), path_(std::move(path)), file_(std::move(file)) {}
  TempFile(TempFile&& other) noexcept
      : file_system_(other.file_system_),
        path_(std::move(other.path_)),
        file_(std::move(other.file_)),
        persisted_(std::exchange(other.persisted_, true)) {}
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    file_.reset();
    if (!persisted_) (void)file_system_->remove_file(path_);
  }

  const std::string& path() const { return path_; }
  file::WritableFile& file() { return *file_; }
  void mark_persisted() { persisted_ = true; }

 private:
  file::FileSystem* file_system_;
  std::string path_;
  std::unique_ptr<file::WritableFile> file_;
  bool persisted_ = false;
};

std::expected<TempFile, SettingsError> create_temp(file::FileSystem& file_system,
                                                   const std::string& folder,
                                                   std::string_view time) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = fmt::format(".settings-{}-{}-{}.json", ::getpid(), time, attempt);
    // Beside the target as the system finds it: a cleaned path could lead elsewhere through links.
    std::string path = folder.empty() ? name : store::fs::append_name(folder, name);
    auto file = file_system.create_file(path, file::Existing::kFail, 0600);
    if (file) return TempFile(file_system, std::move(path), std::move(*file));
    if (file.error().code() != EEXIST) {
      return std::unexpected(SettingsError::io(kCreatingTemporaryIn, folder, file.error()));
    }
  }
  return std::unexpected(SettingsError(
      SettingsError::Io{kCreatingTemporaryIn, folder, OsError::from_code(EEXIST), kNoFreeName}));
}

}  // namespace

std::string save_target(file::FileSystem& file_system, std::string_view settings_file) {
  if (auto resolved = file_system.canonical_path(settings_file)) return std::move(*resolved);
  const auto status = file_system.status(settings_file, file::Links::kDoNotFollow);
  if (!status || status->type != file::FileType::kSymbolicLink) return std::string(settings_file);
  auto text = file_system.read_link(settings_file);
  if (!text) return std::string(settings_file);
  if (text->starts_with('/')) return std::move(*text);
  // The system reads a relative link from the folder the link really lies in, and then follows
  // each ".." from wherever the path has led: so the text is put after the link's real folder
  // unchanged, never cleaned against the path the settings were reached by.
  const std::string parent = parent_of(settings_file);
  auto real_parent = file_system.canonical_path(parent.empty() ? "." : parent);
  if (!real_parent) return std::string(settings_file);
  return store::fs::append_name(*real_parent, *text);
}

std::expected<void, SettingsError> replace_file(file::FileSystem& file_system,
                                                std::string_view target, std::string_view bytes,
                                                std::string_view time) {
  const std::string folder = parent_of(target);
  if (auto made = file::make_dir(file_system, folder); !made) {
    return std::unexpected(SettingsError::io(kCreating, folder, made.error()));
  }
  TESSEL_TRY(TempFile temp, create_temp(file_system, folder, time));
  auto written = [&]() -> std::expected<void, OsError> {
    TESSEL_TRY_VOID(temp.file().append(bytes));
    return temp.file().sync();
  }();
  if (!written) return std::unexpected(SettingsError::io(kWriting, temp.path(), written.error()));
  if (auto renamed = file_system.rename(temp.path(), target); !renamed) {
    return std::unexpected(SettingsError::io(kReplacing, target, renamed.error()));
  }
  temp.mark_persisted();
  // Without this the rename, and so the new settings, could be undone by a power cut.
  const std::string synced_folder = folder.empty() ? "." : folder;
  if (auto synced = file_system.sync_folder(synced_folder); !synced) {
    return std::unexpected(SettingsError::io(kSyncing, synced_folder, synced.error()));
  }
  return {};
}

}  // namespace tessel::settings
