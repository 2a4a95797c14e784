// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends, plus small file helpers for setting up a data folder.
#pragma once

#include <string>
#include <string_view>

namespace tessel::store::testing {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  // Returns the path of `relative` inside the folder.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `content` to `path`, creating missing folders; fails the test on error.
void write_file(const std::string& path, std::string_view content);
// Returns the content of `path`, or "<missing>" when it cannot be read.
std::string read_file_or_missing(const std::string& path);
// Creates `path` and its parents.
void make_folder(const std::string& path);
// Returns whether anything (a symbolic link included) exists at `path`.
bool exists(const std::string& path);
// Returns the permission bits of `path`.
unsigned mode_of(const std::string& path);

}  // namespace tessel::store::testing
