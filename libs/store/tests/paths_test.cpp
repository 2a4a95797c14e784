/*
 * Checks how folder names and ids are joined into the paths of records and project folders, and
 * which ids are turned away. One test fixes the id rule by itself; the next sends ids that break
 * it through the path builders, where the stated use decides the error: a lookup answers not
 * found, a create answers a refusal quoting the id. Paths are compared as text, so none of these
 * folders has to exist.
 */
#include "tessel/store/paths.hpp"

#include <gtest/gtest.h>

namespace tessel::store::fs {
namespace {

TEST(PathsTest, AppendNameDoesNotClean) {
  EXPECT_EQ(append_name("/d/tasks", "a.json"), "/d/tasks/a.json");
  EXPECT_EQ(append_name("/d/tasks/", "a.json"), "/d/tasks/a.json");
  EXPECT_EQ(append_name("/d/./tasks", "a.json"), "/d/./tasks/a.json");
  EXPECT_EQ(append_name("", "a.json"), "a.json");
}

TEST(PathsTest, SafeIdsAreOneVisiblePathElement) {
  for (const std::string_view id :
       {"abc", "5f0c6a4e-1c1a-4e43-9a53-0d3b5c2f8e11", "a.b", "a..", "a:b", "a\\b", " "}) {
    EXPECT_TRUE(is_safe_id(id)) << id;
  }
  using namespace std::string_view_literals;
  // The sv suffix matters for the last id: converted from a plain literal, "a\0b" would stop at
  // its zero byte and be tested as the safe id "a".
  for (const std::string_view id :
       {""sv, "."sv, ".."sv, "..."sv, ".hidden"sv, "a/b"sv, "../x"sv, "/"sv, "x/"sv, "a\0b"sv}) {
    EXPECT_FALSE(is_safe_id(id)) << id;
  }
}

TEST(PathsTest, UnsafeIdsAreNotFoundForLookupsAndRefusedForCreates) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view id;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"", "invalid id \"\""},
      {".", "invalid id \".\""},
      {"..", "invalid id \"..\""},
      {"../x", "invalid id \"../x\""},
      {"a/b", "invalid id \"a/b\""},
      {"a\0b"sv, "invalid id \"a\\x00b\""},
      // Listings skip hidden names, so a record under one could never be listed or purged.
      {".hidden", "invalid id \".hidden\""},
  };
  for (const Case& c : cases) {
    const auto lookup = record_path("/d/tasks", c.id, IdUse::kLookup);
    ASSERT_FALSE(lookup.has_value()) << c.id;
    EXPECT_EQ(lookup.error(), StoreError::not_found());

    const auto create = record_path("/d/tasks", c.id, IdUse::kCreate);
    ASSERT_FALSE(create.has_value()) << c.id;
    EXPECT_TRUE(create.error().is<StoreError::Refused>());
    EXPECT_EQ(create.error().display(), c.refusal);

    EXPECT_FALSE(project_dir("/d", c.id, IdUse::kLookup).has_value());
    EXPECT_EQ(project_kind_dir("/d", c.id, "wiki", IdUse::kCreate).error().display(), c.refusal);
  }
}

TEST(PathsTest, RecordAndProjectPaths) {
  EXPECT_EQ(record_path("/d/tasks", "abc", IdUse::kLookup).value(), "/d/tasks/abc.json");
  EXPECT_EQ(record_path("/d//tasks/", "abc", IdUse::kCreate).value(), "/d/tasks/abc.json");
  EXPECT_EQ(project_dir("/d", "p1", IdUse::kLookup).value(), "/d/p1");
  // project_dir keeps the doubled slash that a root ending in one gives, while record_path and
  // project_kind_dir return cleaned paths.
  EXPECT_EQ(project_dir("/d/", "p1", IdUse::kLookup).value(), "/d//p1");
  EXPECT_EQ(project_kind_dir("/d/", "p1", "wiki", IdUse::kCreate).value(), "/d/p1/wiki");
}

}  // namespace
}  // namespace tessel::store::fs
