#include "tessel/migration/backup.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"
#include "zip_file.hpp"

namespace tessel::migration::backup {
namespace {

using file::OsError;
using time::GoTime;

constexpr std::size_t kCopyBlock = 1024 * 1024;
// The most names a backup tries for its archive before it gives up.
constexpr int kNameAttempts = 1000;

// Names on standard error an entry a backup passes over, and why.
void pass_over(std::string_view path, std::string_view reason) {
  fmt::print(stderr, "backup: {} is not archived: {}\n", store::display_path(path), reason);
}

// Returns the part of `path` below `folder` when `path` lies inside it (both canonical).
std::optional<std::string> relative_inside(std::string_view folder, std::string_view path) {
  std::string prefix(folder);
  if (!prefix.ends_with('/')) prefix += '/';
  if (!path.starts_with(prefix) || path.size() == prefix.size()) return std::nullopt;
  return std::string(path.substr(prefix.size()));
}

// The walk of the data folder into one archive: an explicit list of open folders, one per
// level, so that no depth exhausts the stack.
class Walk {
 public:
  Walk(const Context& context, std::string_view archive_path, zip::Writer& writer,
       std::optional<std::string> left_out)
      : context_(context),
        archive_path_(archive_path),
        writer_(writer),
        left_out_(std::move(left_out)) {}

  std::expected<void, Error> run(std::unique_ptr<file::Folder> root) {
    TESSEL_TRY_VOID(enter(std::move(root), ""));
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const file::FolderEntry entry = level.entries[level.next++];
      TESSEL_TRY_VOID(add(levels_.back(), entry));
    }
    return {};
  }

 private:
  struct Level {
    std::unique_ptr<file::Folder> folder;
    std::vector<file::FolderEntry> entries;
    std::size_t next = 0;
    std::string relative;  // "" for the data folder itself
  };

  std::expected<void, Error> enter(std::unique_ptr<file::Folder> folder, std::string relative) {
    auto entries = folder->list();
    if (!entries) return std::unexpected(Error::io(folder->path(), entries.error()));
    // In name order, so that the same folder always gives the same archive.
    std::sort(
        entries->begin(), entries->end(),
        [](const file::FolderEntry& a, const file::FolderEntry& b) { return a.name < b.name; });
    levels_.push_back(Level{std::move(folder), std::move(*entries), 0, std::move(relative)});
    return {};
  }

  std::expected<void, Error> add(Level& level, const file::FolderEntry& entry) {
    const std::string full = file::path_in(*level.folder, entry.name);
    const std::string relative =
        level.relative.empty() ? entry.name : level.relative + "/" + entry.name;
    if (!base::utf8::is_valid(entry.name)) {
      pass_over(full, "a name that is not UTF-8 cannot be restored");
      return {};
    }
    if (relative.size() > kLongestEntryName) {
      pass_over(full, fmt::format("its path is longer than {} bytes", kLongestEntryName));
      return {};
    }
    switch (entry.type) {
      case file::FileType::kFolder: {
        if (entry.name == kKeptFolder || relative == left_out_) return {};
        if (levels_.size() >= kDeepestEntry) {
          pass_over(full, fmt::format("it lies deeper than {} folders", kDeepestEntry - 1));
          return {};
        }
        auto child = level.folder->open_folder(entry.name);
        if (!child) {
          if (child.error().is_not_found()) return {};
          return std::unexpected(Error::io(full, child.error()));
        }
        // `level` is not used after this: entering may move the list of levels.
        return enter(std::move(*child), relative);
      }
      case file::FileType::kRegular:
        if (level.relative.empty() && context_.is_settings_file_or_copy(entry.name)) return {};
        return add_file(*level.folder, entry.name, full, relative);
      case file::FileType::kSymbolicLink:
        pass_over(full, "a symbolic link is never followed");
        return {};
      case file::FileType::kOther:
        pass_over(full, "only regular files and folders are archived");
        return {};
    }
    return {};
  }

  // Copies the regular file `name` of `folder` into a new entry named `relative`.
  std::expected<void, Error> add_file(file::Folder& folder, std::string_view name,
                                      const std::string& full, const std::string& relative) {
    auto file = folder.open_file(name);
    if (!file) {
      if (file.error().is_not_found()) return {};
      if (file.error() == OsError::not_regular_file() || file.error().code() == ELOOP) {
        pass_over(full, "only regular files and folders are archived");
        return {};
      }
      return std::unexpected(Error::io(full, file.error()));
    }
    if (auto begun = writer_.begin_entry(relative); !begun) {
      return std::unexpected(write_failed(archive_path_, begun.error()));
    }
    buffer_.resize(kCopyBlock);
    std::uint64_t offset = 0;
    while (true) {
      auto got = (*file)->read_at(offset, buffer_);
      if (!got) return std::unexpected(Error::io(full, got.error()));
      if (*got == 0) return {};
      offset += *got;
      auto written = writer_.write(std::string_view(buffer_.data(), *got));
      if (!written) return std::unexpected(write_failed(archive_path_, written.error()));
    }
  }

  const Context& context_;
  std::string_view archive_path_;
  zip::Writer& writer_;
  std::optional<std::string> left_out_;  // the backups folder, relative to the data folder
  std::vector<Level> levels_;
  std::string buffer_;
};

// Returns the backups folder's path relative to the data folder when it lies inside it.
std::optional<std::string> target_inside(const Context& context, std::string_view target_dir) {
  auto data = context.file_system->canonical_path(context.data_dir);
  auto target = context.file_system->canonical_path(target_dir);
  if (!data || !target) return std::nullopt;
  return relative_inside(*data, *target);
}

// Writes the whole archive into the new file `file`.
std::expected<void, Error> write_archive(const Context& context, file::WritableFile& file,
                                         std::string_view archive_path, std::string_view target_dir,
                                         const Manifest& manifest) {
  auto writer = zip::Writer::start(file);
  if (!writer) return std::unexpected(write_failed(archive_path, writer.error()));

  auto data = context.file_system->open_folder(context.data_dir, file::Links::kFollow);
  if (data) {
    Walk walk(context, archive_path, *writer, target_inside(context, target_dir));
    TESSEL_TRY_VOID(walk.run(std::move(*data)));
  } else if (!data.error().is_not_found()) {
    return std::unexpected(Error::io(context.data_dir, data.error()));
  }

  auto text = gocompat::json::to_vec_indent(manifest);
  if (!text) return std::unexpected(Error::encode(archive_path, std::move(text).error()));
  if (auto begun = writer->begin_entry(kManifestName); !begun) {
    return std::unexpected(write_failed(archive_path, begun.error()));
  }
  if (auto written = writer->write(*text); !written) {
    return std::unexpected(write_failed(archive_path, written.error()));
  }
  if (auto finished = writer->finish(); !finished) {
    return std::unexpected(write_failed(archive_path, finished.error()));
  }
  if (auto synced = file.sync(); !synced) {
    return std::unexpected(Error::io(archive_path, synced.error()));
  }
  if (auto closed = file.close(); !closed) {
    return std::unexpected(Error::io(archive_path, closed.error()));
  }
  return {};
}

// Returns `name` with "-{attempt}" before its ".zip" from the second attempt on.
std::string attempt_name(std::string_view name, int attempt) {
  if (attempt == 1) return std::string(name);
  const std::string_view stem = name.substr(0, name.size() - 4);
  return fmt::format("{}-{}.zip", stem, attempt);
}

// Creates a temporary file of its own in `folder` for the archive `name`.
std::expected<std::pair<std::string, std::unique_ptr<file::WritableFile>>, OsError>
create_temporary(file::Folder& folder, std::string_view name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = fmt::format(".{}.{}-{}.tmp", name, ::getpid(), counter++);
    auto file = folder.create_file(temporary, file::Existing::kFail, 0600);
    if (file) return std::pair(std::move(temporary), std::move(*file));
    if (file.error().code() != EEXIST) return std::unexpected(file.error());
  }
  return std::unexpected(OsError::from_code(EEXIST));
}

}  // namespace

std::string archive_name(const GoTime& time, std::string_view prefix) {
  const time::CivilDate date = time.date();
  const time::TimeOfDay clock = time.clock();
  std::string name(prefix);
  name += '-';
  time::push_int(name, date.year, 4);
  time::push_int(name, date.month, 2);
  time::push_int(name, date.day, 2);
  name += '-';
  time::push_int(name, clock.hour, 2);
  time::push_int(name, clock.minute, 2);
  time::push_int(name, clock.second, 2);
  name += ".zip";
  return name;
}

std::expected<std::string, Error> backup(const Context& context, std::string_view target_dir,
                                         const Manifest& manifest, const clock::Clock& clock,
                                         std::string_view prefix) {
  file::FileSystem& file_system = *context.file_system;
  if (auto made = file::make_dir(file_system, target_dir); !made) {
    return std::unexpected(Error::io(target_dir, made.error()));
  }
  const std::string name = archive_name(clock.now(), prefix);
  const std::string first_path = store::fs::append_name(target_dir, name);
  auto folder = file_system.open_folder(target_dir, file::Links::kFollow);
  if (!folder) return std::unexpected(Error::io(target_dir, folder.error()));

  // Created 0600 under a name of its own, so that two backups in the same second never write
  // one file, and a reader of the final name never sees a partial archive.
  auto temporary = create_temporary(**folder, name);
  if (!temporary) return std::unexpected(Error::io(first_path, temporary.error()));
  auto& [temporary_name, file] = *temporary;
  auto written = write_archive(context, *file, first_path, target_dir, manifest);
  std::string final_name;
  for (int attempt = 1; written && final_name.empty(); ++attempt) {
    const std::string candidate = attempt_name(name, attempt);
    auto renamed = (*folder)->rename(temporary_name, **folder, candidate, file::Replace::kNever);
    if (renamed) {
      final_name = candidate;
    } else if (renamed.error().code() != EEXIST || attempt == kNameAttempts) {
      written = std::unexpected(
          Error::io(store::fs::append_name(target_dir, candidate), renamed.error()));
    }
  }
  if (written) {
    if (auto synced = (*folder)->sync(); !synced) {
      written = std::unexpected(Error::io(target_dir, synced.error()));
    }
  }
  if (!written) {
    if (final_name.empty()) (void)(*folder)->remove_file(temporary_name);
    return std::unexpected(std::move(written).error());
  }
  return store::fs::append_name(target_dir, final_name);
}

}  // namespace tessel::migration::backup
