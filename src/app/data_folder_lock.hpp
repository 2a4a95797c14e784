// DataFolderLock: this process's claim on its data folder, so that two Tessels never write one
// folder at once (each would overwrite the other's acknowledged changes). The claim is an
// exclusive flock(2) on the folder itself, held until the process ends: nothing is written into
// the folder for it, so no lock file can reach a backup, a listing or a restore, and a lock left
// by a process that died goes with it. A restore replaces what the folder holds, never the folder
// itself, so the claim holds through it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"

namespace tessel::state {

class DataFolderLock {
 public:
  // Claims `data_dir`, creating it (and its parents, mode 0700) through `file_system` when
  // missing. Fails only when
  // another process holds it, with "the data folder {path} is in use by another Tessel". A
  // folder that cannot be made or opened gives a lock that holds nothing (opening the stores on
  // it reports why), and so does a file system without locks, which `warning()` then names.
  [[nodiscard]] static std::expected<DataFolderLock, std::string> acquire(
      file::FileSystem& file_system, std::string_view data_dir);

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // Lets the folder go.
  ~DataFolderLock();

  // Whether this process holds the folder.
  [[nodiscard]] bool held() const { return folder_ >= 0; }
  // The folder this lock was taken for.
  [[nodiscard]] const std::string& path() const { return path_; }
  // Why a folder that exists could not be locked ("" when it is held or could not be opened).
  [[nodiscard]] const std::string& warning() const { return warning_; }

 private:
  int folder_ = -1;
  std::string path_;
  std::string warning_;
};

}  // namespace tessel::state
