/*
 * Ties the life of a uniquely named folder to an object.
 */
#include "tessel/test_support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace tessel::test_support {

TempFolder::TempFolder() {
  // mkdtemp overwrites the X characters in place, so it needs a writable string, which then holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports failures without throwing filesystem errors out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

}  // namespace tessel::test_support
