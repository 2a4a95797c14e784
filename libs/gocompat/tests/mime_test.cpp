/*
 * Checks how a MimeTable is filled and asked. load takes a list of glob files and a list of
 * mime.types files: the first glob file that can be read is used and shuts out the second list,
 * whose files are otherwise read in order. The tests build tables from fixtures and temporary
 * files, then compare lookups through one helper. Later tests add entries with set and ask the
 * system-wide table.
 */
#include "tessel/gocompat/mime.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tessel/test_support/temp_folder.hpp"

namespace tessel::gocompat::mime {
namespace {

namespace fs = std::filesystem;

using Paths = std::vector<fs::path>;

// The fixture root comes from the build as a macro, so the tests do not depend on the working
// directory.
const fs::path kFixtures = fs::path(TESSEL_TEST_DATA_DIR) / "mime";

using test_support::TempFolder;

// One expected lookup; nullopt means that the table must not know the extension.
struct LookupCase {
  std::string extension;
  std::optional<std::string> media_type;
};

void expect_lookups(const MimeTable& table, const std::vector<LookupCase>& cases) {
  for (const auto& test : cases) {
    EXPECT_EQ(table.lookup(test.extension), test.media_type) << test.extension;
  }
}

TEST(MimeTable, BuiltInsAloneWhenNoFileCanBeRead) {
  const TempFolder folder;
  // A folder given in place of a file counts as unreadable, like a missing path, so the built-in
  // entries are what remains.
  const MimeTable table = MimeTable::load(Paths{fs::path(folder.path()) / "missing", folder.path()},
                                          Paths{folder.path()});
  // Extensions match in any case but need their leading dot: ".PNG" is found and "png" is not. The
  // text types carry a charset parameter.
  expect_lookups(table, {
                            {".png", "image/png"},
                            {".PNG", "image/png"},
                            {".webm", "audio/webm"},
                            {".css", "text/css; charset=utf-8"},
                            {".Html", "text/html; charset=utf-8"},
                            {".docx",
                             "application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document"},
                            {".jfif", "image/jpeg"},
                            {"png", std::nullopt},
                            {"", std::nullopt},
                            {".", std::nullopt},
                            {".foo", std::nullopt},
                        });
}

TEST(MimeTable, FirstReadableGlobFileExtendsTheBuiltIns) {
  const TempFolder folder;
  const MimeTable table = MimeTable::load(
      Paths{fs::path(folder.path()) / "missing", kFixtures / "globs2", kFixtures / "none"},
      Paths{kFixtures / "mime.types"});
  // A text type gains the charset, but "Text/X-Mixed" with its capital T is given back unchanged.
  // Patterns with wildcards or brackets after the dot are not taken as literal extensions, and
  // ".CASEEXT" is found through its lower-case form.
  expect_lookups(table, {
                            {".foo", "text/x-foo; charset=utf-8"},
                            {".FOO", "text/x-foo; charset=utf-8"},
                            {".png", "image/png"},
                            {".dup", "application/x-first"},
                            {".lat", "application/x-lat"},
                            {".CaseExt", "application/x-Case"},
                            {".CASEEXT", "application/x-Case"},
                            {".mixed", "Text/X-Mixed"},
                            {".crlf", "text/x-crlf; charset=utf-8"},
                            {".flg", "application/x-flags"},
                            {".last", "application/x-last"},
                            {".[Tt]xt", std::nullopt},
                            {".a?", std::nullopt},
                            {".a*b", std::nullopt},
                            {".nw", std::nullopt},
                            {".cmt", std::nullopt},
                            {".bad", std::nullopt},
                            {".", std::nullopt},
                            // The mime.types file is never read once a glob file could be.
                            {".a", std::nullopt},
                        });
}

TEST(MimeTable, AnEmptyGlobFileStillShutsOutTheMimeTypesFiles) {
  const TempFolder folder;
  const fs::path empty = fs::path(folder.path()) / "globs2";
  // Opening and closing the stream leaves a file of zero bytes, which can be read but holds no
  // rule.
  std::ofstream(empty).close();
  const MimeTable table = MimeTable::load(Paths{empty}, Paths{kFixtures / "mime.types"});
  expect_lookups(table, {{".a", std::nullopt}, {".png", "image/png"}});
}

TEST(MimeTable, PipesDevicesAndOversizedFilesCountAsUnreadable) {
  const TempFolder folder;
  const fs::path pipe = fs::path(folder.path()) / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path oversized = fs::path(folder.path()) / "oversized";
  // The file begins with a valid rule, so ".huge" would be found if any of it were used. Growing
  // it to 64 MiB is what makes it count as unreadable.
  std::ofstream(oversized) << "50:text/x-huge:*.huge\n";
  fs::resize_file(oversized, 64 * 1024 * 1024);

  // A pipe without a writer would block the first lookup for ever; /dev/zero never ends.
  const MimeTable table = MimeTable::load(Paths{pipe, "/dev/zero", oversized, kFixtures / "globs2"},
                                          Paths{kFixtures / "mime.types"});
  // The answer for ".foo" shows that loading went past three unusable paths to the fixture; the
  // missing ".a" shows that this still shut out the mime.types list.
  expect_lookups(
      table,
      {{".huge", std::nullopt}, {".foo", "text/x-foo; charset=utf-8"}, {".a", std::nullopt}});

  // Here no glob path is usable, so the second list is read, and its own pipe and oversized file
  // are skipped in the same way.
  const MimeTable fallback =
      MimeTable::load(Paths{pipe, oversized}, Paths{pipe, oversized, kFixtures / "mime.types"});
  expect_lookups(fallback, {{".huge", std::nullopt}, {".a", "text/x-a; charset=utf-8"}});
}

TEST(MimeTable, LongLinesOfSeparatorsAddNothing) {
  const TempFolder folder;
  const fs::path globs = fs::path(folder.path()) / "globs2";
  const fs::path types = fs::path(folder.path()) / "mime.types";
  // A line of 1,048,576 colons and as many empty lines come before the one real rule. They must
  // neither add an entry, such as one for ".", nor stop the reading before that rule.
  std::ofstream(globs) << std::string(1 << 20, ':') << "\n"
                       << std::string(1 << 20, '\n') << "50:text/x-after:*.after\n";
  // The same for the other format: a type followed by a million spaces names no extension, and a
  // line of tabs names no type.
  std::ofstream(types) << "a/b" << std::string(1 << 20, ' ') << "\n"
                       << std::string(1 << 20, '\t') << "\nimage/x-after after\n";
  expect_lookups(MimeTable::load(Paths{globs}, {}),
                 {{".after", "text/x-after; charset=utf-8"}, {".", std::nullopt}});
  expect_lookups(MimeTable::load({}, Paths{types}), {{".after", "image/x-after"}});
}

TEST(MimeTable, MimeTypesFilesAreReadInOrderWhenNoGlobFileCanBe) {
  const TempFolder folder;
  // Both glob paths are unusable, one missing and one a folder, which is what lets the mime.types
  // files be read. The missing file between the two fixtures is passed over.
  const MimeTable table =
      MimeTable::load(Paths{fs::path(folder.path()) / "missing", folder.path()},
                      Paths{kFixtures / "mime.types", fs::path(folder.path()) / "missing",
                            kFixtures / "mime.types.second"});
  // Unlike a glob file, a mime.types file can replace a built-in entry: ".png" changes here, and
  // ".PNG" with it, while ".gif" keeps its built-in type.
  expect_lookups(table, {
                            {".a", "text/x-a; charset=utf-8"},
                            {".B", "text/x-a; charset=utf-8"},
                            {".b", "text/x-a; charset=utf-8"},
                            {".c", std::nullopt},
                            {".#", std::nullopt},
                            {".png", "application/x-foo"},
                            {".PNG", "application/x-foo"},
                            {".m1", "image/x-multi"},
                            {".m2", "image/x-multi"},
                            {".u1", "image/x-uni"},
                            {".u2", "image/x-uni"},
                            {".ind", "application/x-indented"},
                            {".later", "application/x-override"},
                            {".cmt", std::nullopt},
                            {".bad", std::nullopt},
                            {".semi", std::nullopt},
                            {".gif", "image/gif"},
                        });
}

TEST(MimeTableSet, AcceptsOnlyBareTypeSubtypePairs) {
  // Two empty lists give the built-in entries alone, so the result does not depend on the
  // machine's own files.
  MimeTable table = MimeTable::load({}, {});
  // set reports nothing when it refuses a type; the lookup afterwards is how the refusal shows.
  // The rows cover a parameter, a missing slash or half, a second slash, spaces, a sign outside
  // the token set and letters beyond ASCII.
  for (const char* refused : {"text/plain; charset=latin1", "foo", "/x", "x/", "x/y/z", "a b/c",
                              "a/b c", "a@b/c", "text/\xC3\xA9", ""}) {
    table.set(".t", refused);
    EXPECT_EQ(table.lookup(".t"), std::nullopt) << refused;
  }
  // A refused type leaves the earlier entry in place.
  table.set(".png", "bad");
  EXPECT_EQ(table.lookup(".png"), "image/png");

  // The prefix "text/" is matched in lower case: "TEXT/Plain" is kept as written, while
  // "text/HTML" is lower-cased and gains the charset.
  table.set(".u", "TEXT/Plain");
  EXPECT_EQ(table.lookup(".u"), "TEXT/Plain");
  table.set(".h", "text/HTML");
  EXPECT_EQ(table.lookup(".h"), "text/html; charset=utf-8");
  table.set(".v", "x-a!#$%&'*+-.^_`|~/y");
  EXPECT_EQ(table.lookup(".v"), "x-a!#$%&'*+-.^_`|~/y");
}

TEST(MimeTableLookup, PrefersTheExactExtensionOverItsLowerCaseForm) {
  MimeTable table = MimeTable::load({}, {});
  // Setting ".Up" also answers for ".UP" and ".up", through the lower-case form. ".X" and ".x" are
  // both set, so each spelling finds its own entry first. The last entry shows that lower-casing
  // goes beyond ASCII.
  table.set(".Up", "image/x-up");
  table.set(".X", "a/upper");
  table.set(".x", "a/lower");
  table.set(".\u00C0B", "a/accent");
  expect_lookups(table, {
                            {".Up", "image/x-up"},
                            {".UP", "image/x-up"},
                            {".up", "image/x-up"},
                            {".X", "a/upper"},
                            {".x", "a/lower"},
                            {".\u00E0b", "a/accent"},
                            {"Up", std::nullopt},
                        });
}

// The system table: a glob file never replaces the built-in ".png", and every real mime.types file
// maps it to the same type.
TEST(TypeByExtension, AnswersFromTheSystemTable) {
  EXPECT_EQ(type_by_extension(".png"), "image/png");
  EXPECT_EQ(type_by_extension(".PNG"), "image/png");
  EXPECT_EQ(type_by_extension("png"), std::nullopt);
  EXPECT_EQ(type_by_extension(""), std::nullopt);
}

}  // namespace
}  // namespace tessel::gocompat::mime
