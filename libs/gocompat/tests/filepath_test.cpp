/*
 * Checks the path functions and the two sets of path rules, Unix and Windows, by tables of inputs
 * and expected results. The functions join, clean, base and ext work on the text of a path, and
 * base_in and ext_in take the rule as an argument. Many inputs are run under both rules, because a
 * backslash, a colon or a drive name is ordinary text under one and structure under the other.
 */
#include "tessel/gocompat/filepath.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel::gocompat {
namespace {

struct JoinCase {
  std::vector<std::string> elements;
  std::string joined;
};

TEST(FilepathJoin, SkipsEmptyElementsAndCleans) {
  // Empty elements are dropped before joining, so {"", "/a"} gives "/a", and a list with nothing
  // left gives "" where clean("") would give ".". The rest is cleaned as one path: "a" and "../.."
  // become "a/../..", whose first ".." cancels "a" and leaves "..".
  const std::vector<JoinCase> cases = {
      {{"a", "", "b"}, "a/b"},
      {{"", ""}, ""},
      {{}, ""},
      {{"/", "x"}, "/x"},
      {{"a/", "../b"}, "b"},
      {{"a", "../.."}, ".."},
      {{"a/", "/b/"}, "a/b"},
      {{"", "/a"}, "/a"},
      {{"/data", "tasks", "x.json"}, "/data/tasks/x.json"},
      {{".", ""}, "."},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(filepath::join(std::span<const std::string>(test.elements)), test.joined)
        << ::testing::PrintToString(test.elements);
  }
  // A braced list may mix literals and std::string.
  EXPECT_EQ(filepath::join({"dir", std::string("sub"), "f.txt"}), "dir/sub/f.txt");
}

TEST(FilepathClean, GivesTheShortestLexicalForm) {
  // A ".." cancels the element before it, is dropped at the root, and stays when nothing is left
  // to cancel: "a/../../b" gives "../b". Names such as "..a" and "..." are ordinary elements.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "."},
      {"/", "/"},
      {"//", "/"},
      {"/../x", "/x"},
      {"../../a/..", "../.."},
      {"a/./b//c/", "a/b/c"},
      {"./", "."},
      {"a/..", "."},
      {"/a/b/../../..", "/"},
      {"a/../../b", "../b"},
      {"..a/.b/...", "..a/.b/..."},
  };
  for (const auto& [path, cleaned] : cases) {
    EXPECT_EQ(filepath::clean(path), cleaned) << path;
  }
}

TEST(FilepathBase, TakesTheLastElement) {
  const std::vector<std::pair<std::string, std::string>> unix_cases = {
      {"", "."},
      {"/", "/"},
      {"///", "/"},
      {"a/b/", "b"},
      {"file.txt", "file.txt"},
      {"C:\\dir\\x.zip", "C:\\dir\\x.zip"},
  };
  for (const auto& [path, base] : unix_cases) EXPECT_EQ(filepath::base(path), base) << path;

  // The volume is taken off before the last element is sought. "C:" and "\\host\share\" then have
  // no name left and give a lone backslash, while an empty path still gives ".".
  const std::vector<std::pair<std::string, std::string>> windows_cases = {
      {"C:\\", "\\"},
      {"C:", "\\"},
      {"C:/dir/x.zip", "x.zip"},
      {"a\\b\\", "b"},
      {"\\\\host\\share\\", "\\"},
      {"\\\\host\\share\\f", "f"},
      {"", "."},
  };
  for (const auto& [path, base] : windows_cases) {
    EXPECT_EQ(filepath::base_in(PathRule::Windows, path), base) << path;
  }
}

TEST(FilepathExt, TakesTheLastExtensionUnchanged) {
  // The extension starts at the last dot of the last element, so ".profile" is all extension and
  // "dir.d/file" has none. A backslash does not end an element on Unix, hence ".b\c".
  const std::vector<std::pair<std::string, std::string>> unix_cases = {
      {"archive.tar.gz", ".gz"},
      {"name.", "."},
      {".profile", ".profile"},
      {"dir.d/file", ""},
      {"a.b/c", ""},
      {"c.ZIP", ".ZIP"},
      {"", ""},
      {"a.b\\c", ".b\\c"},
  };
  for (const auto& [path, ext] : unix_cases) EXPECT_EQ(filepath::ext(path), ext) << path;
  EXPECT_EQ(filepath::ext_in(PathRule::Windows, "a.b\\c"), "");
  EXPECT_EQ(filepath::ext_in(PathRule::Windows, "a\\c.txt"), ".txt");
}

TEST(PathRuleVolumeLen, FindsDriveAndNetworkNamesOnWindowsOnly) {
  // The length counts bytes up to the end of the share: "\\host\share" is 2 + 4 + 1 + 5 = 12, and
  // a following "\dir" adds nothing.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"c", 0},
      {"C:\\x", 2},
      {"x:", 2},
      {"/x", 0},
      {"//", 2},
      {"\\\\host", 6},
      {"\\\\host\\share", 12},
      {"\\\\host\\share\\dir", 12},
      {"//host/share/dir", 12},
  };
  for (const auto& [path, length] : cases) {
    EXPECT_EQ(PathRule::Windows.volume_len(path), length) << path;
    EXPECT_EQ(PathRule::Unix.volume_len(path), 0u) << path;
  }
}

TEST(PathRuleIsAbs, FollowsEachRule) {
  EXPECT_TRUE(PathRule::Unix.is_abs("/a"));
  EXPECT_FALSE(PathRule::Unix.is_abs("a/b"));
  EXPECT_FALSE(PathRule::Unix.is_abs(""));
  EXPECT_FALSE(PathRule::Unix.is_abs("C:\\x"));

  for (const char* absolute : {"C:/x", "C:\\x", "\\\\host\\share", "\\\\host\\share\\x", "//h"}) {
    EXPECT_TRUE(PathRule::Windows.is_abs(absolute)) << absolute;
  }
  // A drive without a separator after it, or a separator without a volume before it, is still
  // relative on Windows.
  for (const char* relative : {"C:", "C:x", "\\dir", "/dir", "dir", ""}) {
    EXPECT_FALSE(PathRule::Windows.is_abs(relative)) << relative;
  }
}

TEST(PathRuleOneSegment, AcceptsOneOrdinaryElement) {
  for (const char* name : {"a:b", "a\\b", "...", "x.json"}) {
    EXPECT_TRUE(PathRule::Unix.one_segment(name)) << name;
  }
  for (const char* name : {"a/b", ".", "..", ""}) {
    EXPECT_FALSE(PathRule::Unix.one_segment(name)) << name;
  }
  EXPECT_FALSE(PathRule::Windows.one_segment("a:b"));
  EXPECT_FALSE(PathRule::Windows.one_segment("a\\b"));
  EXPECT_TRUE(PathRule::Windows.one_segment("ab"));
}

TEST(PathRuleAllowsName, RefusesWindowsReservedNames) {
  // Device names match in any case and with an extension, a colon part or spaces after them; the
  // superscript digits two and one count as port digits. The other rows end in a space or dot, or
  // hold a control character or a reserved sign.
  for (const char* refused :
       {"con",     "Con.txt",  "CON .log", "com1", "LPT9.x", "COM\u00B2", "lpt\u00B9.txt",
        "conout$", "conin$.a", "NUL:x",    "a b ", "name.",  "a\tb",      "a<b",
        "a>b",     "a\"b",     "a/b",      "a\\b", "a|b",    "a?b",       "a*b"}) {
    EXPECT_FALSE(PathRule::Windows.allows_name(refused)) << refused;
  }
  // Near misses: the port digit 0, two digits, a superscript four, and a device name that stands
  // after the dot rather than before it.
  for (const char* allowed : {"", "COM0", "COM10", "CON1", ".CON", "CONSOLE", "a\x7F", "\u00E9",
                              "COM\u2074", "backup.zip"}) {
    EXPECT_TRUE(PathRule::Windows.allows_name(allowed)) << allowed;
  }
  // Even "a/b" passes here, so a caller who needs a single element must also ask one_segment.
  for (const char* anything : {"", ".", "a/b", "con", "a\tb"}) {
    EXPECT_TRUE(PathRule::Unix.allows_name(anything)) << anything;
  }
}

TEST(PathRuleNameKey, UpperCasesOnWindowsOnly) {
  // The sharp s stays because its full upper-case form is two letters.
  EXPECT_EQ(PathRule::Windows.name_key("stra\u00DFe.zip"), "STRA\u00DFE.ZIP");
  EXPECT_EQ(PathRule::Windows.name_key("\u00E9t\u00E9"), "\u00C9T\u00C9");
  // Characters whose full upper-case form has several characters stay as they are.
  EXPECT_EQ(PathRule::Windows.name_key("\uFB00\u1FB3"), "\uFB00\u1FB3");
  EXPECT_EQ(PathRule::Windows.name_key("\u01C5"), "\u01C4");
  // With a byte that is not valid UTF-8 in the name, just the ASCII letters change: the bytes C3
  // A9, an e with acute accent, stay in lower case.
  EXPECT_EQ(PathRule::Windows.name_key("a\xFF\xC3\xA9z"), "A\xFF\xC3\xA9Z");
  EXPECT_EQ(PathRule::Windows.name_key("A.zip"), PathRule::Windows.name_key("a.ZIP"));

  EXPECT_EQ(PathRule::Unix.name_key("a\xFF.Zip"), "a\xFF.Zip");
  EXPECT_NE(PathRule::Unix.name_key("A.zip"), PathRule::Unix.name_key("a.zip"));
}

}  // namespace
}  // namespace tessel::gocompat
