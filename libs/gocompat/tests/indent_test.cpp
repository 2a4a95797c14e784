/*
 * Checks that indent lays out compact JSON with two spaces per level, one entry per line and a
 * space after each key's colon.
 */
#include "tessel/gocompat/json/indent.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessel::gocompat::json {
namespace {

TEST(Indent, LaysOutNestedContainers) {
  // The last value holds brackets, a comma and a colon, which must not cause line breaks.
  const std::string compact = R"({"a":[1,{"b":null}],"c":{},"d":[],"k":"[,]: "})";
  const std::string expected =
      "{\n"
      "  \"a\": [\n"
      "    1,\n"
      "    {\n"
      "      \"b\": null\n"
      "    }\n"
      "  ],\n"
      "  \"c\": {},\n"
      "  \"d\": [],\n"
      "  \"k\": \"[,]: \"\n"
      "}";
  EXPECT_EQ(indent(compact), expected);
}

TEST(Indent, CopiesStringsUntouched) {
  // An escaped quote does not end the string, but the quote after an escaped backslash does.
  EXPECT_EQ(indent(R"(["a\"[,]:{}\\",":"])"), "[\n  \"a\\\"[,]:{}\\\\\",\n  \":\"\n]");
  EXPECT_EQ(indent(R"({"\\":"\\\""})"), "{\n  \"\\\\\": \"\\\\\\\"\"\n}");
}

TEST(Indent, LeavesScalarsAndEmptyContainersAsTheyAre) {
  for (const std::string text : {"", "null", "12.5", "\"x\"", "[]", "{}"}) {
    EXPECT_EQ(indent(text), text);
  }
  EXPECT_EQ(indent("[[[]]]"), "[\n  [\n    []\n  ]\n]");
}

}  // namespace
}  // namespace tessel::gocompat::json
