// The record reader: kind check, key matching and folding, duplicate keys across field kinds,
// zero values, and the order in which errors are found.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_test_types.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::gocompat::json {
namespace {

using test_records::Item;
using test_records::Node;
using test_records::Owner;
using test_records::Project;
using test_records::Task;

// The read's error text, or "ok".
template <typename T>
std::string outcome(std::string_view input) {
  // The record itself is thrown away. A case that wrongly succeeds therefore shows up as "ok"
  // against the expected error text.
  auto read = from_slice<T>(input);
  return read ? "ok" : read.error().display();
}

// Uses EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
// that returns T. After a failed read the caller gets a zero T and runs on, so further mismatches
// may follow the first report.
template <typename T>
T read_ok(std::string_view input) {
  auto read = from_slice<T>(input);
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // successful read.
  EXPECT_TRUE(read.has_value()) << input << ": " << read.error().display();
  return read ? *read : T{};
}

// The views point at string literals, which outlive the registered parameters. A case built from a
// temporary string would dangle by the time the test runs.
struct ErrorCase {
  std::string_view input;
  std::string_view error;
};

// gtest finds this by argument-dependent lookup and names the failing case by its input; without
// it the struct would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.input; }

class TaskReadError : public testing::TestWithParam<ErrorCase> {};

// A group is all the values whose keys match one field, and it is finished before the next group
// starts. In {"title":"a","position":"x","TITLE":5} the title group opens first and takes in the
// 5, so the string error wins although the bad position stands earlier in the text.
TEST_P(TaskReadError, GivesTheFirstErrorInGroupOrder) {
  EXPECT_EQ(outcome<Task>(GetParam().input), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskReadError,
    testing::Values(
        // The kind check of the record itself comes first.
        ErrorCase{"[]", "cannot read array into struct"},
        ErrorCase{R"("x")", "cannot read string into struct"},
        ErrorCase{"5", "cannot read number into struct"},
        ErrorCase{"true", "cannot read bool into struct"},
        ErrorCase{"", "invalid JSON at byte 0: expected a value"},
        ErrorCase{R"({"id":"a",})", "invalid JSON at byte 10: expected a string key"},
        // Groups are read in the order their keys first occur, each with all its values.
        ErrorCase{R"({"position":"x","id":7})", "cannot read string into float64"},
        ErrorCase{R"({"id":"a","position":"x","id":7})", "cannot read number into string"},
        ErrorCase{R"({"title":"a","position":"x","TITLE":5})", "cannot read number into string"},
        ErrorCase{R"({"position":"x","title":5})", "cannot read string into float64"},
        // A folded duplicate joins the group, so a valid later text does not hide a bad one.
        ErrorCase{R"({"title":"a","Title":5})", "cannot read number into string"},
        ErrorCase{R"({"title":1,"title":"b"})", "cannot read number into string"},
        // Every non-null number must parse, the first failure in document order wins.
        ErrorCase{R"({"position":1e400})", "cannot read number 1e400 into float64"},
        ErrorCase{R"({"position":1e400,"position":1})", "cannot read number 1e400 into float64"},
        ErrorCase{R"({"position":2,"position":"2"})", "cannot read string into float64"},
        // Optional values: the checking pass sees values a later null discards.
        ErrorCase{R"({"deadlineId":5,"deadlineId":null})", "cannot read number into string"},
        ErrorCase{R"({"startedAt":"soon","startedAt":null})",
                  R"(time: cannot parse "soon" as RFC 3339)"},
        // Times: every non-null occurrence must be a time literal.
        ErrorCase{R"({"createdAt":5})", "time: input is not a JSON string"},
        ErrorCase{R"({"createdAt":"2024-05-01T10:00:00Z","createdAt":true})",
                  "time: input is not a JSON string"},
        ErrorCase{R"({"createdAt":"2024-05-01T1\u0030:00:00Z"})",
                  R"(time: cannot parse "2024-05-01T1\\u0030:00:00Z" as RFC 3339)"},
        // Stored words are read as text and nothing else.
        ErrorCase{R"({"priority":1})", "cannot read number into string"},
        // Lists: the kind check over all occurrences, then elements position by position.
        ErrorCase{R"({"dependsOn":"a"})", "cannot read string into slice"},
        ErrorCase{R"({"dependsOn":["a"],"dependsOn":{}})", "cannot read object into slice"},
        ErrorCase{R"({"dependsOn":["a",5],"dependsOn":["b"]})", "cannot read number into string"},
        ErrorCase{R"({"dependsOn":["a",true],"dependsOn":[5]})", "cannot read number into string"},
        ErrorCase{R"({"checklist":[{"id":5}],"checklist":null})", "cannot read number into string"},
        ErrorCase{R"({"checklist":["x"]})", "cannot read string into struct"},
        ErrorCase{R"({"checklist":[{"done":1}]})", "cannot read number into bool"},
        ErrorCase{R"({"nodes":[5]})", "cannot read number into struct"},
        ErrorCase{R"({"nodes":[{"position":1.5}]})", "cannot read number 1.5 into int"},
        ErrorCase{R"({"nodes":[{"children":[{"children":[{"id":[]}]}]}]})",
                  "cannot read array into string"},
        // Maps: the kind check, then the members in document order, also before a null.
        ErrorCase{R"({"attributes":[]})", "cannot read array into map"},
        ErrorCase{R"({"attributes":{"n":1e400}})", "cannot read number 1e400 into float64"},
        ErrorCase{R"({"attributes":{"a":1e999,"a":1}})", "cannot read number 1e999 into float64"},
        ErrorCase{R"({"attributes":{"a":1e999},"attributes":null})",
                  "cannot read number 1e999 into float64"},
        ErrorCase{R"({"attributes":{"x":[1e400,2e400]}})", "cannot read number 2e400 into float64"},
        // Keys that fill nothing are never examined; the error comes from a real field.
        ErrorCase{R"({"zzz":[1e999,{"x":"y"}],"title":[]})", "cannot read array into string"}));

// A top-level null is accepted where other values that are not objects fail the kind check. The
// unknown key zzz adds nothing to the record, whatever it holds.
TEST(RecordReader, NullAndEmptyObjectGiveTheZeroRecord) {
  for (std::string_view input : {"null", "{}", " { } ", R"({"zzz":[1,{"x":2}]})"}) {
    EXPECT_EQ(read_ok<Task>(input), Task{}) << input;
  }
  // Comparing with Task{} would not notice a change in the defaults themselves, so the zero values
  // are spelled out: the time is the start of year 1, not an absent value, while the optional
  // fields are absent.
  Task zero = read_ok<Task>("{}");
  EXPECT_EQ(zero.created_at.format_rfc3339(), "0001-01-01T00:00:00Z");
  EXPECT_FALSE(zero.deadline_id.has_value());
  EXPECT_FALSE(zero.started_at.has_value());
}

struct TextCase {
  std::string_view input;
  std::string_view title;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.input; }

class TitleRead : public testing::TestWithParam<TextCase> {};

// For a plain text field null is skipped, so "a" followed by null stays "a". This differs from the
// optional fields, where null clears what came before.
TEST_P(TitleRead, TakesTheLastNonNullValueOfAllMatchingKeys) {
  EXPECT_EQ(read_ok<Task>(GetParam().input).title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleRead,
    testing::Values(
        TextCase{R"({"title":"a"})", "a"}, TextCase{R"({"title":"a","title":"b"})", "b"},
        TextCase{R"({"title":"a","title":null})", "a"},
        TextCase{R"({"title":null,"title":"b"})", "b"}, TextCase{R"({"title":null})", ""},
        // Case-folded keys join the same group, in document order.
        TextCase{R"({"Title":"a"})", "a"}, TextCase{R"({"TITLE":"a"})", "a"},
        TextCase{R"({"tItLe":"a"})", "a"}, TextCase{R"({"title":"b","TITLE":"a"})", "a"},
        TextCase{R"({"TITLE":"a","title":"b"})", "b"},
        // Keys match after their escapes are decoded.
        TextCase{R"({"\u0074itle":"a"})", "a"}, TextCase{R"({"ti\u0074LE":"a"})", "a"},
        // Near misses are other keys, ignored.
        TextCase{R"({"title ":"a"})", ""}, TextCase{R"({"titl":"a"})", ""},
        TextCase{R"({"t\u0130tle":"a"})", ""},
        // The text itself is unescaped.
        TextCase{R"({"title":"a\"b\u00e9\ud83d\ude00"})", "a\"b\xC3\xA9\xF0\x9F\x98\x80"}));

TEST(RecordReader, SpecialFoldsMatchSAndK) {
  // U+017F LATIN SMALL LETTER LONG S folds to S, U+212A KELVIN SIGN to K.
  EXPECT_EQ(read_ok<Task>(R"({"\u017ftatusId":"s"})").status_id, "s");
  // The same letter as raw UTF-8 bytes, with the rest in upper case: special folds work alongside
  // ordinary case folding and do not need the escaped form.
  EXPECT_EQ(read_ok<Task>("{\"\xC5\xBFTATUSID\":\"s\"}").status_id, "s");
  EXPECT_EQ(read_ok<Task>(R"({"chec\u212alist":[{"id":"k"}]})").checklist,
            (std::vector<Item>{Item{"k", "", false}}));
  // Any other non-ASCII character matches only itself.
  EXPECT_EQ(read_ok<Task>(R"({"st\u00e1tusId":"s"})").status_id, std::nullopt);
}

// Nothing is checked at run time; if the two keys were taken for distinct, the build would fail.
// TwoIds is never handed to from_slice, whose own assertion would stop the compile.
TEST(RecordReader, KeyListsThatFoldTogetherAreRefused) {
  struct TwoIds {
    std::string lower;
    std::string upper;
    // Must be constexpr, because the key list is examined inside a static_assert.
    static constexpr auto json_fields() {
      return record_fields(field("id", &TwoIds::lower), field("ID", &TwoIds::upper));
    }
  };
  // Declared keys that fold together are refused at compile time (the record reader's
  // static_assert); how such keys would match is covered by match_field.
  static_assert(!keys_are_distinct(TwoIds::json_fields().keys));
}

TEST(RecordReader, ReadsEveryFieldKind) {
  // The two nulls inside lists differ in effect: in checklist, whose elements are plain records,
  // null gives a zero Item, while in nodes, whose elements are optional, it gives an absent entry.
  // Both still take up their position.
  Task task = read_ok<Task>(R"({
    "id": "t1", "deadlineId": "", "priority": "someday", "dependsOn": ["a", "b"],
    "title": "T", "position": 1024.5,
    "checklist": [{"id": "c1", "text": "x", "done": true}, null],
    "startedAt": "2024-05-01T10:00:00.5+02:00",
    "attributes": {"b": [1, "x"], "a": null},
    "nodes": [null, {"id": "n1", "position": -3, "content": {}}],
    "createdAt": "2024-05-06T07:08:09Z"})");
  EXPECT_EQ(task.id, "t1");
  EXPECT_EQ(task.deadline_id, std::optional<std::string>(""));
  EXPECT_EQ(task.priority.text(), "someday");
  EXPECT_EQ(task.depends_on, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(task.position, 1024.5);
  EXPECT_EQ(task.checklist, (std::vector<Item>{{"c1", "x", true}, {}}));
  ASSERT_TRUE(task.started_at.has_value());
  // The offset is in seconds: +02:00 is 2 * 3600 = 7200. The fraction .5 is held apart from it as
  // 500,000,000 nanoseconds.
  EXPECT_EQ(task.started_at->offset, 7200);
  EXPECT_EQ(task.started_at->nanos, 500'000'000u);
  // The source has b before a and the expected map is filled the other way round, so the
  // comparison must not depend on member order.
  GoAny::Object attributes;
  attributes["a"] = GoAny::null();
  attributes["b"] = GoAny::array({GoAny::number(1), GoAny::string("x")});
  EXPECT_EQ(task.attributes, attributes);
  // The size and presence checks are ASSERTs because the lines after them index the list and
  // dereference the entry.
  ASSERT_EQ(task.nodes.size(), 2u);
  EXPECT_FALSE(task.nodes[0].has_value());
  ASSERT_TRUE(task.nodes[1].has_value());
  EXPECT_EQ(task.nodes[1]->position, -3);
  // An empty object is a present, empty map, which is not the same as an absent one.
  EXPECT_EQ(task.nodes[1]->content, std::optional<GoAny::Object>(GoAny::Object{}));
  EXPECT_EQ(task.created_at.format_rfc3339(), "2024-05-06T07:08:09Z");
}

TEST(RecordReader, RepeatedRecordsMergeFieldByField) {
  // The same list key twice: element 0 is read from both objects, a later value winning.
  Task task = read_ok<Task>(
      R"({"checklist":[{"id":"a","done":true}],"checklist":[{"text":"t","ID":"b"}]})");
  // The id goes from "a" to "b" through the folded key ID, text comes from the second object, and
  // done stays true because the second object does not mention it.
  EXPECT_EQ(task.checklist, (std::vector<Item>{{"b", "t", true}}));
  // A null element of a record list leaves the record it lands on unchanged.
  task = read_ok<Task>(R"({"checklist":[{"id":"1"}],"checklist":[null]})");
  // The second list reads position 0 again, and its null keeps id "1". A null with nothing before
  // it would give a zero Item instead.
  EXPECT_EQ(task.checklist, (std::vector<Item>{{"1", "", false}}));
}

// For an optional field null is a value of its own: it discards what came before, and reading
// starts afresh after it. With "a", null, "c" the result is "c"; with "a", null it is absent.
// Folded spellings of the key count in the same sequence.
TEST(RecordReader, OptionalValuesCountFromAfterTheLastNull) {
  struct Case {
    std::string_view input;
    std::optional<std::string> deadline;
  };
  for (const Case& c : {
           Case{R"({})", std::nullopt},
           Case{R"({"deadlineId":null})", std::nullopt},
           Case{R"({"deadlineId":""})", ""},
           Case{R"({"deadlineId":"a","deadlineId":null})", std::nullopt},
           Case{R"({"deadlineId":null,"deadlineId":"b"})", "b"},
           Case{R"({"deadlineId":"a","deadlineId":"b"})", "b"},
           Case{R"({"deadlineId":"a","DEADLINEID":null,"deadlineid":"c"})", "c"},
       }) {
    EXPECT_EQ(read_ok<Task>(c.input).deadline_id, c.deadline) << c.input;
  }
}

TEST(RecordReader, TimesIgnoreNullsAndOptionalTimesDoNot) {
  // Both fields get the same value followed by null, so the different results come from the field
  // kinds alone: the plain time keeps its value and the optional one is cleared.
  Task task = read_ok<Task>(R"({"createdAt":"2024-05-01T10:00:00Z","createdAt":null,)"
                            R"("startedAt":"2024-05-01T10:00:00Z","startedAt":null})");
  EXPECT_EQ(task.created_at.format_rfc3339(), "2024-05-01T10:00:00Z");
  EXPECT_FALSE(task.started_at.has_value());

  // With null first, the later time stands. Its -01:30 offset is kept when formatted and is not
  // converted to UTC.
  task = read_ok<Task>(R"({"startedAt":null,"startedAt":"2024-05-01T10:00:00-01:30"})");
  ASSERT_TRUE(task.started_at.has_value());
  EXPECT_EQ(task.started_at->format_rfc3339(), "2024-05-01T10:00:00-01:30");
  EXPECT_EQ(read_ok<Task>(R"({"createdAt":null})").created_at, time::GoTime{});
}

TEST(RecordReader, BooleansTakeTheLastNonNullValue) {
  // Takes bare members and adds the braces. The return type is written out so that the error text
  // and the literals "true" and "false" all become a std::string.
  auto done = [](std::string_view members) -> std::string {
    auto item = from_slice<Item>("{" + std::string(members) + "}");
    if (!item) return item.error().display();
    return item->done ? "true" : "false";
  };
  EXPECT_EQ(done(R"("done":true,"done":false)"), "false");
  EXPECT_EQ(done(R"("done":true,"done":null)"), "true");
  EXPECT_EQ(done(R"("done":null)"), "false");
  EXPECT_EQ(done(R"("done":"true")"), "cannot read string into bool");
  // The later true does not hide the bad 1, since each non-null value in the group is checked.
  // Only null is passed over.
  EXPECT_EQ(done(R"("done":1,"done":true)"), "cannot read number into bool");
}

// The number's spelling decides as well as its value: 1e3 equals 1000 but is refused for an
// integer because it has an exponent. A fraction fails wherever it stands among the duplicates, so
// 1.5 is reported both before and after 12.
TEST(RecordReader, IntegersAndFloatsFollowTheNumberTexts) {
  struct Case {
    std::string_view input;
    std::string error;
  };
  EXPECT_EQ(read_ok<Node>(R"({"position":-0})").position, 0);
  // This and the next line are the two ends of the 64-bit range; one more than the maximum,
  // 9223372036854775808, is refused in the table below and does not wrap round.
  EXPECT_EQ(read_ok<Node>(R"({"position":9223372036854775807})").position, INT64_MAX);
  EXPECT_EQ(read_ok<Node>(R"({"position":-9223372036854775808})").position, INT64_MIN);
  EXPECT_EQ(read_ok<Node>(R"({"position":7,"position":null})").position, 7);
  // A number too small for a double becomes 0 without an error, while one too large, such as
  // 1e400, is refused.
  EXPECT_EQ(read_ok<Task>(R"({"position":1e-400})").position, 0.0);
  EXPECT_EQ(read_ok<Task>(R"({"position":3})").position, 3.0);
  for (const Case& c : {
           Case{R"({"position":12,"position":1.5})", "cannot read number 1.5 into int"},
           Case{R"({"position":1.5,"position":12})", "cannot read number 1.5 into int"},
           Case{R"({"position":1e3})", "cannot read number 1e3 into int"},
           Case{R"({"position":9223372036854775808})",
                "cannot read number 9223372036854775808 into int"},
           Case{R"({"position":"1"})", "cannot read string into int"},
       }) {
    EXPECT_EQ(outcome<Node>(c.input), c.error) << c.input;
  }
}

TEST(RecordReader, OwnerReadsOneKeyAndSkipsTheRest) {
  struct Case {
    std::string_view input;
    std::string outcome;  // the project id, "none" for no owner, or the error text
  };
  // Folds three outcomes into one string: a failed read, a successful read of null with no owner,
  // and an owner's project id. The error must be tested first, because the optional can be looked
  // at only after a successful read.
  auto read_owner = [](std::string_view input) -> std::string {
    auto read = from_slice<std::optional<Owner>>(input);
    if (!read) return read.error().display();
    return *read ? (*read)->project_id : "none";
  };
  // Only null gives no owner; an object without the key still gives one. Case is folded but an
  // underscore is not dropped, so project_id is another key. The name and done members have
  // unfitting types and are ignored. The trailing comma sits at byte 17, so the error names byte
  // 18, where the next key should start.
  for (const Case& c : {
           Case{"null", "none"},
           Case{"{}", ""},
           Case{R"({"projectId":null})", ""},
           Case{R"({"projectId":"p\u0031"})", "p1"},
           Case{R"({"projectId":"p1","projectId":"p2"})", "p2"},
           Case{R"({"projectId":"p1","projectId":null})", "p1"},
           Case{R"({"ProjectID":"p1"})", "p1"},
           Case{R"({"projectId":"p1","PROJECTID":"p2"})", "p2"},
           Case{R"({"project_id":"p1"})", ""},
           Case{R"({"projectId":"p1","name":7,"done":"x"})", "p1"},
           Case{R"({"projectId":7,"projectId":"p1"})", "cannot read number into string"},
           Case{R"({"projectId":{"id":"p1"}})", "cannot read object into string"},
           Case{"[]", "cannot read array into struct"},
           Case{R"("p1")", "cannot read string into struct"},
           Case{R"({"projectId":"p1",})", "invalid JSON at byte 18: expected a string key"},
       }) {
    EXPECT_EQ(read_owner(c.input), c.outcome) << c.input;
  }
}

TEST(RecordReader, ProjectOptionalListAndMap) {
  struct Case {
    std::string_view input;
    std::optional<std::vector<std::string>> sections;
  };
  // Absent, empty and filled lists must stay apart. A later [] replaces ["a"] with a present,
  // empty list, while a later null makes the field absent. Repeated words are kept, and a null
  // element still takes a place, so four elements give four words.
  for (const Case& c : {
           Case{R"({})", std::nullopt},
           Case{R"({"sections":null})", std::nullopt},
           Case{R"({"sections":[]})", std::vector<std::string>{}},
           Case{R"({"sections":["wiki","wiki","chat",null]})",
                std::vector<std::string>{"wiki", "wiki", "chat", ""}},
           Case{R"({"sections":["a"],"sections":[]})", std::vector<std::string>{}},
           Case{R"({"sections":["a"],"sections":null})", std::nullopt},
       }) {
    Project project = read_ok<Project>(c.input);
    std::optional<std::vector<std::string>> words;
    if (project.sections) {
      // Creates the vector even when there are no words to copy; otherwise an empty list would
      // compare as absent.
      words.emplace();
      for (const auto& word : *project.sections) words->push_back(word.text());
    }
    EXPECT_EQ(words, c.sections) << c.input;
  }
  EXPECT_EQ(outcome<Project>(R"({"sections":[1]})"), "cannot read number into string");
  // The optional map follows the optional list: {} is present and empty, null is absent. Its
  // members are still checked, so 1e999 fails the whole project.
  EXPECT_EQ(read_ok<Project>(R"({"attributes":{}})").attributes,
            std::optional<GoAny::Object>(GoAny::Object{}));
  EXPECT_EQ(read_ok<Project>(R"({"attributes":null})").attributes, std::nullopt);
  EXPECT_EQ(outcome<Project>(R"({"attributes":{"a":1e999}})"),
            "cannot read number 1e999 into float64");
}

}  // namespace
}  // namespace tessel::gocompat::json
