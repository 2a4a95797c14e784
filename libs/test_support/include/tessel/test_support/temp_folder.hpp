// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace tessel::test_support {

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

}  // namespace tessel::test_support
