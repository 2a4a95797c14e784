/*
 * Checks that deeply nested JSON can be written from a thread with little stack, by moving steps
 * to fresh stack segments. `write_nested` recurses through `Struct` and `Seq`, and
 * `expected_nested` builds the same text with loops for comparison. The tests share a running
 * segment count, which they read as a difference before and after a write, and a switch for stack
 * measurement, which must be turned on again after use.
 */
#include "tessel/gocompat/json/internal/stack_guard.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "json/stack_guard_testing.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::gocompat::json {
namespace {

using namespace internal;

using test_support::run_on_small_stack;

// Deep enough that a write on the small stack needs at least one fresh segment. Each level adds
// eight characters, so with `null` at the bottom the text is 80004 bytes long.
constexpr int kDepth = 10000;

// Writes {"c":[{"c":[ ... null ... ]}]} nested `depth` objects deep, one native call chain per
// level through Struct and Seq, as a deep content-node tree is written; `innermost`, when given,
// stands in place of the null.
WriteResult write_nested(Compact& compact, int depth, const RawJson* innermost = nullptr) {
  if (depth == 0) {
    if (innermost != nullptr) return ValueWriter<RawJson>::write(compact, *innermost);
    compact.write_null();
    return {};
  }
  Struct object = compact.write_struct();
  // The callbacks run inside `field_with` and `element_with`, so the native stack grows with each
  // level until the step at depth 0 writes the innermost value.
  WriteResult result = object.field_with("c", [depth, innermost](Compact& inner) {
    Seq array = inner.write_seq();
    if (auto element = array.element_with([depth, innermost](Compact& nested) {
          return write_nested(nested, depth - 1, innermost);
        });
        !element) {
      // An error from any depth travels back through each level by these early returns, leaving
      // the open arrays and objects unclosed.
      return element;
    }
    return array.end();
  });
  if (!result) return result;
  return object.end();
}

// Loops are used so that building the expected text needs no deep stack of its own. Depth 2 gives
// `{"c":[{"c":[null]}]}`.
std::string expected_nested(int depth, std::string_view innermost = "null") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"c":[)";
  text += innermost;
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

TEST(StackGuard, MeasuresTheStackOfOrdinaryThreads) {
  EXPECT_TRUE(remaining_stack().has_value());
  EXPECT_TRUE(enough_stack());
  run_on_small_stack([] {
    const auto remaining = remaining_stack();
    ASSERT_TRUE(remaining.has_value());
    EXPECT_LE(*remaining, test_support::kSmallStack);
    // Little has been used at the start of the thread, so a remainder below half would mean that
    // the bounds of some other stack were measured.
    EXPECT_GT(*remaining, test_support::kSmallStack / 2);
  });
}

TEST(StackGuard, FreshSegmentRunsTheStepWithItsResultFlagAndFault) {
  const auto caller = std::this_thread::get_id();
  const auto result = on_fresh_segment([&]() -> std::expected<std::string, Error> {
    // A fresh segment is the stack of another thread, so state kept per thread does not come along
    // by itself; the flag checks below cover that.
    EXPECT_NE(std::this_thread::get_id(), caller);
    const auto remaining = remaining_stack();
    EXPECT_TRUE(remaining.has_value());
    // At most 128 KiB of the segment may be gone when the step starts. `value_or(0)` turns a
    // missing measurement into a plain test failure.
    EXPECT_GT(remaining.value_or(0), kStackSegmentSize - 128 * 1024);
    return in_gocompat() ? "set" : "clear";
  });
  EXPECT_EQ(result.value(), "clear");
  {
    InGocompat flag;
    const auto flagged = on_fresh_segment([] { return std::expected<bool, Error>(in_gocompat()); });
    EXPECT_TRUE(flagged.value());
  }
  const auto failed = on_fresh_segment(
      []() -> std::expected<int, Error> { return std::unexpected(Error::custom("no")); });
  EXPECT_EQ(failed.error(), Error::custom("no"));
  // An exception thrown in the step must surface on the calling thread, with its type kept.
  EXPECT_THROW(
      on_fresh_segment([]() -> std::expected<int, Error> { throw std::runtime_error("fault"); }),
      std::runtime_error);
}

TEST(StackGuard, DeepWritesOnASmallStackTakeFewSegments) {
  run_on_small_stack([] {
    const auto before = fresh_segment_count();
    const auto written = to_vec_compact_with([](Compact& c) { return write_nested(c, kDepth); });
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, expected_nested(kDepth));
    const auto segments = fresh_segment_count() - before;
    EXPECT_GE(segments, 1u);
    // Fewer than 100 segments for 10000 levels means that each one carries more than 100 levels on
    // average, rather than one being made per level.
    EXPECT_LT(segments, 100u);
  });
}

TEST(StackGuard, RawJsonAtTheBottomOfADeepWriteStillSeesTheWriterFlag) {
  // The innermost value is written on a fresh segment, where raw JSON writes itself only if the
  // writer flag travelled with the step.
  run_on_small_stack([] {
    // The spaces and angle brackets make the raw text differ from its written form, so the
    // comparison shows that it was compacted and escaped at the bottom.
    const RawJson raw("{ \"t\" : \"<b>\" }");
    const auto before = fresh_segment_count();
    const auto written =
        to_vec_compact_with([&raw](Compact& c) { return write_nested(c, kDepth, &raw); });
    ASSERT_TRUE(written.has_value()) << written.error().display();
    EXPECT_EQ(*written, expected_nested(kDepth, R"({"t":"\u003cb\u003e"})"));
    EXPECT_GE(fresh_segment_count() - before, 1u);
  });
}

TEST(StackGuard, SegmentsKnowTheirBoundsWhenNothingCanBeMeasured) {
  // The switch is set here but has its effect on the thread started next, so it is not local to
  // the calling thread.
  test_hooks::set_stack_measurement_enabled(false);
  run_on_small_stack([] {
    EXPECT_FALSE(remaining_stack().has_value());
    EXPECT_FALSE(enough_stack());
    const auto before = fresh_segment_count();
    const auto written = to_vec_compact_with([](Compact& c) { return write_nested(c, kDepth); });
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, expected_nested(kDepth));
    // With `enough_stack()` false at the start, a first segment is expected. If segments did not
    // know their own bounds, each further step would ask for another and the count would run far
    // past 100.
    EXPECT_LT(fresh_segment_count() - before, 100u);
  });
  // Without this, later tests in the same process that expect a measurement would fail. A failed
  // ASSERT in the lambda above only leaves the lambda, so this line is still reached.
  test_hooks::set_stack_measurement_enabled(true);
}

}  // namespace
}  // namespace tessel::gocompat::json
