#include "tessel/migration/backup.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/descriptor.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"
#include "zip_file.hpp"

namespace tessel::migration::backup {
namespace {

using file::OsError;
using time::GoTime;

constexpr std::size_t kCopyBuffer = 64 * 1024;

// The identity of a file, to know the archive being written when the walk meets it.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += '/';
    out += name;
  }
  return out;
}

int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The walk of the data folder into one archive.
class Walk {
 public:
  Walk(const Context& context, std::string_view archive_path, zip::Writer& writer, FileId archive)
      : context_(context), archive_path_(archive_path), writer_(writer), archive_(archive) {}

  // Adds the data files under `folder`, whose path relative to the data folder is names_.
  std::expected<void, Error> add_folder(const std::string& folder) {
    auto entries = store::fs::read_dir(*context_.file_system, folder);
    if (!entries) return std::unexpected(Error::io(folder, entries.error()));
    for (const store::fs::Entry& entry : *entries) {
      const std::string full = store::fs::append_name(folder, entry.name);
      if (!base::utf8::is_valid(entry.name)) {
        return std::unexpected(
            Error::invalid(full, "a file name that is not UTF-8 cannot be archived"));
      }
      names_.push_back(entry.name);
      auto added = add_entry(entry, full);
      names_.pop_back();
      if (!added) return added;
    }
    return {};
  }

 private:
  std::expected<void, Error> add_entry(const store::fs::Entry& entry, const std::string& full) {
    if (entry.is_dir) {
      if (entry.name == kKeptFolder) return {};
      return add_folder(full);
    }
    const std::string relative = joined(names_);
    if (context_.is_settings_file(relative)) return {};
    return add_file(full, relative);
  }

  // Copies one file (symbolic links followed) into a new entry named `relative`.
  std::expected<void, Error> add_file(const std::string& full, const std::string& relative) {
    // Non-blocking, so that a named pipe in the folder cannot stall the backup.
    const file::Descriptor file(::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return std::unexpected(Error::io(full, OsError::last()));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return std::unexpected(Error::io(full, OsError::last()));
    if (FileId{status.st_dev, status.st_ino} == archive_) return {};
    const auto length = static_cast<std::uint64_t>(status.st_size);
    if (auto begun = writer_.begin_entry(relative, zip::needs_zip64(length)); !begun) {
      return std::unexpected(write_failed(archive_path_, begun.error()));
    }
    buffer_.resize(kCopyBuffer);
    while (true) {
      const ssize_t got = ::read(file.get(), buffer_.data(), buffer_.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(Error::io(full, OsError::last()));
      }
      if (got == 0) return {};
      auto written = writer_.write(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
      if (!written) {
        if (const auto* os = std::get_if<OsError>(&written.error().value)) {
          return std::unexpected(Error::io(full, *os));
        }
        return std::unexpected(write_failed(archive_path_, written.error()));
      }
    }
  }

  const Context& context_;
  std::string_view archive_path_;
  zip::Writer& writer_;
  FileId archive_;
  std::vector<std::string> names_;
  std::string buffer_;
};

// Writes the whole archive into the open temporary file `file`.
std::expected<void, Error> write_archive(const Context& context, int file,
                                         std::string_view archive_path, const Manifest& manifest) {
  struct stat own {};
  if (::fstat(file, &own) != 0) return std::unexpected(Error::io(archive_path, OsError::last()));
  auto writer = zip::Writer::start(file);
  if (!writer) return std::unexpected(write_failed(archive_path, writer.error()));

  struct stat data {};
  if (::stat(context.data_dir.c_str(), &data) == 0) {
    Walk walk(context, archive_path, *writer, FileId{own.st_dev, own.st_ino});
    TESSEL_TRY_VOID(walk.add_folder(context.data_dir));
  } else if (errno != ENOENT) {
    return std::unexpected(Error::io(context.data_dir, OsError::last()));
  }

  auto text = gocompat::json::to_vec_indent(manifest);
  if (!text) return std::unexpected(Error::encode(archive_path, std::move(text).error()));
  if (auto begun = writer->begin_entry(kManifestName, zip::needs_zip64(text->size())); !begun) {
    return std::unexpected(write_failed(archive_path, begun.error()));
  }
  if (auto written = writer->write(*text); !written) {
    return std::unexpected(write_failed(archive_path, written.error()));
  }
  if (auto finished = writer->finish(); !finished) {
    return std::unexpected(write_failed(archive_path, finished.error()));
  }
  if (fsync_retrying(file) != 0) return std::unexpected(Error::io(archive_path, OsError::last()));
  return {};
}

}  // namespace

std::string archive_name(const GoTime& time) {
  const time::CivilDate date = time.date();
  const time::TimeOfDay clock = time.clock();
  std::string name = "backup-";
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

std::string safety_backup_dir(std::string_view data_dir) {
  return store::fs::append_name(data_dir, kKeptFolder);
}

std::expected<std::string, Error> backup(const Context& context, std::string_view target_dir,
                                         const Manifest& manifest, const clock::Clock& clock) {
  if (auto made = file::make_dir(*context.file_system, target_dir); !made) {
    return std::unexpected(Error::io(target_dir, made.error()));
  }
  const std::string name = archive_name(clock.now());
  const std::string archive_path = store::fs::append_name(target_dir, name);
  if (archive_path.find('\0') != std::string::npos) {
    return std::unexpected(Error::io(archive_path, OsError::from_code(EINVAL)));
  }

  // Created 0600 under a name of its own, so that two backups in the same second never write
  // one file, and a reader of the final name never sees a partial archive.
  std::string temporary = store::fs::append_name(target_dir, "." + name + ".XXXXXX");
  const file::Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) return std::unexpected(Error::io(archive_path, OsError::last()));

  auto written = write_archive(context, file.get(), archive_path, manifest);
  if (written && ::rename(temporary.c_str(), archive_path.c_str()) != 0) {
    written = std::unexpected(Error::io(archive_path, OsError::last()));
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(written).error());
  }
  return archive_path;
}

}  // namespace tessel::migration::backup
