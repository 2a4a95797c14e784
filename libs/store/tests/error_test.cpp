/*
 * Pins the texts that store errors show, the system causes inside them, the conversion from a file
 * error and the display of paths that are not valid UTF-8. An error about a path is shown as the
 * path, a colon and the cause, so a change to a cause's text also changes the longer lines. The
 * expected system texts are tied to the platform's error numbers and messages.
 */
#include "tessel/store/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tessel::store {
namespace {

using gocompat::json::Error;

TEST(StoreErrorTest, DisplaysTheTextOfEachVariant) {
  EXPECT_EQ(StoreError::not_found().display(), "not found");
  EXPECT_EQ(StoreError::already_exists().display(), "already exists");
  EXPECT_EQ(StoreError::refused(domain::Refusal("a standup belongs to a project")).display(),
            "a standup belongs to a project");
  EXPECT_EQ(StoreError::io("/data/tasks/a.json", file::OsError::from_code(ENOENT)).display(),
            "/data/tasks/a.json: No such file or directory (os error 2)");
  // This cause has no system number, so none is shown, yet is_not_found() holds for it just as for
  // ENOENT.
  EXPECT_EQ(StoreError::io("/data/tasks", file::OsError::not_found_kind()).display(),
            "/data/tasks: entity not found");
  // Built from the JSON error's own display, so only the path prefix is pinned here and not the
  // JSON wording.
  EXPECT_EQ(StoreError::decode("/data/x.json", Error::type("int", "string")).display(),
            "/data/x.json: " + Error::type("int", "string").display());
  EXPECT_EQ(StoreError::encode("/data/x.json", Error::unsupported("NaN")).display(),
            "/data/x.json: " + Error::unsupported("NaN").display());
}

TEST(StoreErrorTest, CauseIsTheSystemTextAndNumber) {
  EXPECT_EQ(file::OsError::from_code(EACCES).display(), "Permission denied (os error 13)");
  EXPECT_EQ(file::OsError::from_code(ENOTDIR).display(), "Not a directory (os error 20)");
  EXPECT_EQ(file::OsError::from_code(EEXIST).display(), "File exists (os error 17)");
  EXPECT_TRUE(file::OsError::from_code(ENOENT).is_not_found());
  EXPECT_TRUE(file::OsError::not_found_kind().is_not_found());
  EXPECT_FALSE(file::OsError::from_code(ENOTDIR).is_not_found());
}

// Copy initialisation compiles only while the conversion stays implicit. The path is the one the
// file layer reported, here the temporary file and not the record.
TEST(StoreErrorTest, FileErrorConvertsToIo) {
  const StoreError error = file::FileError{"/d/a.json.tmp", file::OsError::from_code(ENOSPC)};
  ASSERT_TRUE(error.is<StoreError::Io>());
  EXPECT_EQ(error.get_if<StoreError::Io>()->path, "/d/a.json.tmp");
  EXPECT_EQ(error.display(), "/d/a.json.tmp: No space left on device (os error 28)");
}

TEST(StoreErrorTest, PathsThatAreNotUtf8ShowReplacementCharacters) {
  struct Case {
    std::string_view path;
    std::string_view shown;
  };
  // In the row ED A0 80, the byte A0 may not follow ED, so ED is replaced alone; A0 and 80 then
  // stand without a lead byte and give one replacement each, three in all.
  const Case cases[] = {
      {"/d/caf\xC3\xA9", "/d/caf\xC3\xA9"},
      {"/d/\xFF.json", "/d/\xEF\xBF\xBD.json"},
      // A character cut short becomes one replacement, not one per byte.
      {"/d/\xE2\x82.json", "/d/\xEF\xBF\xBD.json"},
      // A lead byte whose next byte cannot follow it is replaced alone.
      {"/d/\xF0\x80", "/d/\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/d/\xED\xA0\x80", "/d/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_path(c.path), c.shown) << c.path;
  }
  EXPECT_EQ(StoreError::io("/d/\xFF", file::OsError::from_code(EIO)).display(),
            "/d/\xEF\xBF\xBD: Input/output error (os error 5)");
}

}  // namespace
}  // namespace tessel::store
