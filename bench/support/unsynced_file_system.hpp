// UnsyncedFileSystem, the real file system with every sync left out (files, folders and the whole
// file system): the baseline of a benchmark that asks what its syncs cost. Never for data anyone
// keeps.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"

namespace tessel::bench {

// Forwards file operations to another file system held by reference and answers each sync with
// success, without passing it on. Syncs can also be asked of an opened folder or a file being
// written, so what open_folder and create_file return is wrapped in Folder and File, which do the
// same one level down. A folder opened from a Folder, or a file created in it, is wrapped again,
// so no chain of calls gets back to a real sync. Errors of the forwarded calls reach the caller
// unchanged.
class UnsyncedFileSystem final : public file::FileSystem {
 public:
  explicit UnsyncedFileSystem(file::FileSystem& real) : real_(real) {}

  std::expected<std::unique_ptr<file::Folder>, file::OsError> open_folder(
      std::string_view path, file::Links links) override {
    auto opened = real_.open_folder(path, links);
    // The error has to leave here, since dereferencing an expected that holds no value is
    // undefined.
    if (!opened) return std::unexpected(opened.error());
    return std::make_unique<Folder>(std::move(*opened));
  }
  std::expected<std::unique_ptr<file::WritableFile>, file::OsError> create_file(
      std::string_view path, file::Existing existing, unsigned permissions) override {
    // The real file is created first and wrapped only on success, so a failed creation leaves no
    // File behind.
    auto created = real_.create_file(path, existing, permissions);
    if (!created) return std::unexpected(created.error());
    return std::make_unique<File>(std::move(*created));
  }
  std::expected<std::string, file::OsError> read_file(std::string_view path,
                                                      std::size_t max_bytes) override {
    return real_.read_file(path, max_bytes);
  }
  std::expected<void, file::OsError> rename(std::string_view from, std::string_view to) override {
    return real_.rename(from, to);
  }
  std::expected<void, file::OsError> remove_file(std::string_view path) override {
    return real_.remove_file(path);
  }
  std::expected<void, file::OsError> remove_folder(std::string_view path) override {
    return real_.remove_folder(path);
  }
  std::expected<void, file::OsError> make_folder(std::string_view path,
                                                 unsigned permissions) override {
    return real_.make_folder(path, permissions);
  }
  // The path is not even looked at, so a folder that does not exist gets success too, where the
  // other calls would pass on the real file system's error.
  std::expected<void, file::OsError> sync_folder(std::string_view) override { return {}; }
  std::expected<std::vector<file::FolderEntry>, file::OsError> list_folder(
      std::string_view path) override {
    return real_.list_folder(path);
  }
  std::expected<file::FileStatus, file::OsError> status(std::string_view path,
                                                        file::Links links) override {
    return real_.status(path, links);
  }
  std::expected<std::string, file::OsError> read_link(std::string_view path) override {
    return real_.read_link(path);
  }
  std::expected<std::string, file::OsError> canonical_path(std::string_view path) override {
    return real_.canonical_path(path);
  }

 private:
  class File final : public file::WritableFile {
   public:
    explicit File(std::unique_ptr<file::WritableFile> real) : real_(std::move(real)) {}
    std::expected<void, file::OsError> append(std::string_view bytes) override {
      return real_->append(bytes);
    }
    // An empty expected<void> means success, so code that writes, syncs and then renames goes on
    // as it would after a real sync.
    std::expected<void, file::OsError> sync() override { return {}; }
    std::expected<void, file::OsError> close() override { return real_->close(); }

   private:
    // Owned by this wrapper alone and used without a null check, so it must be set from
    // construction on; destroying the File destroys the real file with it.
    std::unique_ptr<file::WritableFile> real_;
  };

  class Folder final : public file::Folder {
   public:
    explicit Folder(std::unique_ptr<file::Folder> real) : real_(std::move(real)) {}
    const std::string& path() const override { return real_->path(); }
    std::expected<std::unique_ptr<file::Folder>, file::OsError> open_folder(
        std::string_view name) override {
      auto opened = real_->open_folder(name);
      if (!opened) return std::unexpected(opened.error());
      // Handing out the real folder here would bring the syncs back for everything reached through
      // it.
      return std::make_unique<Folder>(std::move(*opened));
    }
    std::expected<void, file::OsError> make_folder(std::string_view name,
                                                   unsigned permissions) override {
      return real_->make_folder(name, permissions);
    }
    std::expected<std::unique_ptr<file::WritableFile>, file::OsError> create_file(
        std::string_view name, file::Existing existing, unsigned permissions) override {
      auto created = real_->create_file(name, existing, permissions);
      if (!created) return std::unexpected(created.error());
      return std::make_unique<File>(std::move(*created));
    }
    std::expected<std::unique_ptr<file::ReadableFile>, file::OsError> open_file(
        std::string_view name) override {
      // Files opened for reading are handed on as they are; only folders and writable files are
      // wrapped.
      return real_->open_file(name);
    }
    std::expected<std::unique_ptr<file::ReadableFile>, file::OsError> open_file_beneath(
        std::string_view path) override {
      return real_->open_file_beneath(path);
    }
    std::expected<std::vector<file::FolderEntry>, file::OsError> list() override {
      return real_->list();
    }
    std::expected<file::FileStatus, file::OsError> status(std::string_view name) override {
      return real_->status(name);
    }
    std::expected<file::FileStatus, file::OsError> status_beneath(std::string_view path) override {
      return real_->status_beneath(path);
    }
    std::expected<void, file::OsError> remove_file(std::string_view name) override {
      return real_->remove_file(name);
    }
    std::expected<void, file::OsError> remove_folder(std::string_view name) override {
      return real_->remove_folder(name);
    }
    std::expected<void, file::OsError> rename(std::string_view name, file::Folder& to,
                                              std::string_view to_name,
                                              file::Replace how) override {
      // The real folder is given the real target, not its wrapper. The cast is unchecked, so `to`
      // must come from this class's open_folder or that of a Folder; another kind of folder is
      // undefined behaviour. Renaming within one folder works as well: `to` is then this object
      // and the real folder receives itself.
      return real_->rename(name, *static_cast<Folder&>(to).real_, to_name, how);
    }
    std::expected<void, file::OsError> sync() override { return {}; }
    // Nothing is flushed here either, so a caller that replaces many single syncs by one for the
    // whole file system pays for none.
    std::expected<void, file::OsError> sync_file_system() override { return {}; }

   private:
    // The wrapper's own real folder, a different member from the outer class's reference of the
    // same name.
    std::unique_ptr<file::Folder> real_;
  };

  // Not owned: the real file system must outlive this object.
  file::FileSystem& real_;
};

}  // namespace tessel::bench
