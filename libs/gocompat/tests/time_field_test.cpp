/*
 * Checks how time values are read from JSON and written back. `Occurrences` scans an array and
 * presents its elements as the repeated values of one key, which the tests hand to a checking pass
 * and a building pass. The checking pass reports the first bad value in order, while the building
 * pass takes its result from the end of the list. Writing is tested on plain strings, including
 * that a refused time adds nothing.
 */
#include "tessel/gocompat/json/internal/time_field.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessel/gocompat/json/de.hpp"

namespace tessel::gocompat::json {
namespace {

using internal::append_time_json;
using internal::check_time_field;
using internal::read_time_field;
using internal::read_time_value;
using time::GoTime;

// The offset is in seconds east of UTC, so 3600 stands for `+01:00`, while `seconds` counts from
// the Unix epoch whatever the offset.
GoTime make(std::int64_t seconds, std::uint32_t nanos, std::int32_t offset) {
  return GoTime{seconds, nanos, offset};
}

// ---- Time fields of records ----

// Scans a JSON array and gives its elements as the occurrences of one key.
class Occurrences {
 public:
  // `value()` throws on text that does not scan, so a mistyped table row stops its test at once.
  explicit Occurrences(std::string json) : json_(std::move(json)), tree_(scan(json_).value()) {
    const Raw root = tree_.root();
    for (std::size_t i = 0; i < root.size(); ++i) values_.push_back(root.element(i));
  }
  // The span points into `values_` and may be used only while this object lives.
  std::span<const Raw> all() const { return values_; }
  Raw at(std::size_t i) const { return values_.at(i); }

 private:
  // The order of these members matters: they are initialised as declared, and `scan(json_)` must
  // read the text after it has been moved in.
  std::string json_;
  RawTree tree_;
  std::vector<Raw> values_;
};

TEST(TimeFieldTest, CheckingPassExaminesEveryOccurrenceButNull) {
  struct Case {
    std::string_view occurrences;
    std::string_view error;  // empty: accepted
  };
  const Case cases[] = {
      {R"([])", ""},
      {R"([null])", ""},
      {R"(["2024-01-01T00:00:00Z", null, "2024-01-02T00:00:00+01:00"])", ""},
      {R"([5])", "time: input is not a JSON string"},
      {R"([true])", "time: input is not a JSON string"},
      {R"([{"a": 1}])", "time: input is not a JSON string"},
      {R"(["yesterday"])", R"(time: cannot parse "yesterday" as RFC 3339)"},
      {R"(["2024-01-01T00:00:0\u0030Z"])",
       R"(time: cannot parse "2024-01-01T00:00:0\\u0030Z" as RFC 3339)"},
      // The first failure in document order, even when a later value would win.
      {R"(["x", "2024-01-01T00:00:00Z"])", R"(time: cannot parse "x" as RFC 3339)"},
      {R"(["2024-01-01T00:00:00Z", [1], "y"])", "time: input is not a JSON string"},
  };
  for (const Case& c : cases) {
    const Occurrences occurrences{std::string(c.occurrences)};
    auto checked = check_time_field(occurrences.all());
    if (c.error.empty()) {
      // The streamed text is evaluated only when the expectation fails, so `error()` is not called
      // on a result that holds a value.
      EXPECT_TRUE(checked.has_value()) << c.occurrences << ": " << checked.error().display();
    } else {
      ASSERT_FALSE(checked.has_value()) << c.occurrences;
      // This pass reports the `Time` kind of error, where the building pass gives a custom error
      // with the same wording.
      EXPECT_TRUE(checked.error().is<Error::Time>());
      EXPECT_EQ(checked.error().display(), c.error);
    }
  }
}

TEST(TimeFieldTest, BuildingPassTakesTheLastTimeAndNullNeverClearsIt) {
  // The same occurrences are read as a plain time and as an optional one, and a trailing null
  // separates the two: after a valid time, the plain time is kept but the optional ends up empty.
  struct Case {
    std::string_view occurrences;
    GoTime time;
    std::optional<GoTime> optional_time;
  };
  const GoTime one = make(1, 0, 0);
  // In the table this is `01:00:02+01:00`, one hour ahead of UTC, so only two seconds after the
  // epoch.
  const GoTime two = make(2, 0, 3600);
  const Case cases[] = {
      {R"([])", GoTime{}, std::nullopt},
      {R"([null])", GoTime{}, std::nullopt},
      {R"(["1970-01-01T00:00:01Z"])", one, one},
      {R"(["1970-01-01T00:00:01Z", null])", one, std::nullopt},
      {R"([null, "1970-01-01T00:00:01Z"])", one, one},
      {R"(["1970-01-01T00:00:01Z", "1970-01-01T01:00:02+01:00"])", two, two},
      {R"(["1970-01-01T01:00:02+01:00", null, "1970-01-01T00:00:01Z", null])", one, std::nullopt},
  };
  for (const Case& c : cases) {
    const Occurrences occurrences{std::string(c.occurrences)};
    EXPECT_EQ(read_time_field(occurrences.all()).value(), c.time) << c.occurrences;
    std::optional<GoTime> optional_time;
    // The optional is read through `ValueReader`, which takes the whole history of the key,
    // because a null has to act on what came before it.
    ASSERT_TRUE(ValueReader<std::optional<GoTime>>::read(internal::History(occurrences.all()),
                                                         optional_time));
    EXPECT_EQ(optional_time, c.optional_time) << c.occurrences;
  }
}

TEST(TimeFieldTest, BuildingPassFailureBecomesCustomWithTheSameText) {
  const Occurrences occurrences{R"(["1970-01-01T00:00:01Z", "later", 5])"};
  EXPECT_EQ(read_time_value(occurrences.at(0)).value(), make(1, 0, 0));
  EXPECT_EQ(read_time_value(occurrences.at(1)).error(),
            Error::custom(R"(time: cannot parse "later" as RFC 3339)"));
  EXPECT_EQ(read_time_value(occurrences.at(2)).error(),
            Error::custom("time: input is not a JSON string"));
  // The error is about the number 5, not the earlier `"later"`, which the checking pass would have
  // reported first.
  EXPECT_EQ(read_time_field(occurrences.all()).error(),
            Error::custom("time: input is not a JSON string"));
}

TEST(TimeFieldTest, WritesAQuotedStringOrLeavesTheOutputAlone) {
  std::string out = "{\"at\":";
  // The instant is 07:08:09 UTC; the offset of -19800 seconds is five and a half hours back,
  // giving 01:38:09. Half a second is written as `.5`, without trailing zeros.
  ASSERT_TRUE(append_time_json(out, make(1'714'979'289, 500'000'000, -19'800)).has_value());
  EXPECT_EQ(out, R"({"at":"2024-05-06T01:38:09.5-05:30")");

  struct Case {
    GoTime time;
    std::string_view display;
  };
  // The first value is the first second of the year 10000, just past the last year allowed. The
  // second is an offset of exactly 24 hours, one above the highest hour.
  const Case refused[] = {
      {make(253'402'300'800, 0, 0), "time: year outside of range [0,9999]"},
      {make(0, 0, 86'400), "time: timezone hour outside of range [0,23]"},
  };
  for (const Case& c : refused) {
    std::string unchanged = "[";
    auto written = append_time_json(unchanged, c.time);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), Error::custom(std::string(c.display)));
    // A refused time must not leave even an opening quote, unlike a failed record write, which
    // keeps its partial text.
    EXPECT_EQ(unchanged, "[");
  }
}

}  // namespace
}  // namespace tessel::gocompat::json
