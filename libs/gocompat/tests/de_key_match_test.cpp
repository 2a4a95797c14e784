// Matching a stored member key to a declared key: exact first, then by the fold.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "tessel/gocompat/json/internal/key_match.hpp"

namespace tessel::gocompat::json {
namespace {

using internal::fold;
using internal::fold_equal;
using internal::match_field;

TEST(Fold, UpperCasesAsciiAndTheTwoSpecialLetters) {
  EXPECT_EQ(fold("statusId"), "STATUSID");
  EXPECT_EQ(fold("\xC5\xBFtatus"), "STATUS");                 // U+017F long s
  EXPECT_EQ(fold("chec\xE2\x84\xAAlist"), "CHECKLIST");       // U+212A Kelvin sign
  EXPECT_EQ(fold("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");  // é stays é
  EXPECT_EQ(fold("\xC4\xB0"), "\xC4\xB0");                    // U+0130 stays
  EXPECT_EQ(fold("k_1 Z"), "K_1 Z");
  EXPECT_TRUE(fold_equal("chec\xE2\x84\xAAlist", "CHECKLIST"));
  EXPECT_FALSE(fold_equal("idx", "ID"));
  EXPECT_FALSE(fold_equal("id", "idx"));
}

TEST(MatchField, ExactFirstThenTheFirstFoldedKeyInDeclarationOrder) {
  constexpr std::array<std::string_view, 4> declared = {"id", "ID", "statusId", "kind"};
  struct Case {
    std::string_view key;
    std::optional<std::size_t> match;
  };
  for (const Case& c : {
           Case{"id", 0},
           Case{"ID", 1},
           Case{"iD", 0},
           Case{"Id", 0},  // a third form goes to the first folded match
           Case{"STATUSID", 2},
           Case{"\xC5\xBFtatusId", 2},
           Case{"\xE2\x84\xAAind", 3},
           Case{"status_id", std::nullopt},
           Case{"id ", std::nullopt},
           Case{"\xC3\xAD"
                "d",
                std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(match_field(declared, c.key), c.match) << c.key;
    // The hint only says where to look first.
    for (std::size_t hint = 0; hint <= declared.size(); ++hint) {
      EXPECT_EQ(match_field(declared, c.key, hint), c.match) << c.key << " hint " << hint;
    }
  }
}

}  // namespace
}  // namespace tessel::gocompat::json
