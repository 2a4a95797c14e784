// Lists, maps, dynamic values and raw JSON inside records: how repeated keys, nulls and empty
// arrays combine. Expected values are shown as the compact JSON of the field that was read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "record_test_types.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {
namespace {

using test_records::Node;
using test_records::Project;
using test_records::Task;
using test_records::Topic;

struct FieldCase {
  std::string_view members;   // the members of a task object, without braces
  std::string_view expected;  // compact JSON of the field read, or the read's error text
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.members; }

// The compact JSON of the field `select` picks from the task read, or the read's error.
template <typename Select>
std::string read_field(std::string_view members, Select select) {
  auto task = from_slice<Task>("{" + std::string(members) + "}");
  if (!task) return task.error().display();
  auto text = to_vec_compact(select(*task));
  return text ? *text : "write failed: " + text.error().display();
}

class DependsOnRead : public testing::TestWithParam<FieldCase> {};

TEST_P(DependsOnRead, MergesPositionsAcrossRepeatedKeys) {
  EXPECT_EQ(read_field(GetParam().members, [](const Task& t) { return t.depends_on; }),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DependsOnRead,
    testing::Values(
        FieldCase{R"("dependsOn":["a","b"],"dependsOn":["c"])", R"(["c"])"},
        // Position 0 keeps the last non-null text.
        FieldCase{R"("dependsOn":["a","b"],"dependsOn":[null,"d"])", R"(["a","d"])"},
        // A null resets the list, so position 0 has only a null.
        FieldCase{R"("dependsOn":["a","b"],"dependsOn":null,"dependsOn":[null,"d"])",
                  R"(["","d"])"},
        // The last array gives the length; a shorter one in between does not cut.
        FieldCase{R"("dependsOn":["a","b","c"],"dependsOn":["x"],"dependsOn":["p","q"])",
                  R"(["p","q"])"},
        // A shorter array in between leaves the later positions to the arrays around it.
        FieldCase{R"("dependsOn":["a","b","c"],"dependsOn":["x"],"dependsOn":[null,null,null])",
                  R"(["x","b","c"])"},
        FieldCase{R"("dependsOn":["a"],"dependsOn":[],"dependsOn":["b"])", R"(["b"])"},
        FieldCase{R"("dependsOn":["a",null])", R"(["a",""])"},
        FieldCase{R"("dependsOn":null)", "[]"}, FieldCase{R"("dependsOn":[])", "[]"},
        FieldCase{R"("dependsOn":["a"],"DependsOn":[])", "[]"},
        FieldCase{R"("dependsOn":"a")", "cannot read string into slice"},
        FieldCase{R"("dependsOn":5)", "cannot read number into slice"},
        FieldCase{R"("dependsOn":true)", "cannot read bool into slice"},
        FieldCase{R"("dependsOn":{})", "cannot read object into slice"},
        // Elements cut away or reset are still examined by the checking pass.
        FieldCase{R"("dependsOn":["a",5],"dependsOn":["b"])", "cannot read number into string"},
        FieldCase{R"("dependsOn":[5],"dependsOn":null)", "cannot read number into string"},
        FieldCase{R"("dependsOn":["a","b",5],"dependsOn":["x"],"dependsOn":["p","q"])",
                  "cannot read number into string"},
        // Position by position, not in document order.
        FieldCase{R"("dependsOn":["x",true],"dependsOn":[2])", "cannot read number into string"}));

class ChecklistRead : public testing::TestWithParam<FieldCase> {};

TEST_P(ChecklistRead, MergesRecordsAtTheSamePosition) {
  EXPECT_EQ(read_field(GetParam().members, [](const Task& t) { return t.checklist; }),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecklistRead,
    testing::Values(
        // The second item comes back from the first array.
        FieldCase{R"("checklist":[{"id":"1","text":"A"},{"id":"2","text":"B"}],)"
                  R"("checklist":[{"text":"X"}],"checklist":[{"done":true},{"done":true}])",
                  R"([{"id":"1","text":"X","done":true},{"id":"2","text":"B","done":true}])"},
        FieldCase{R"("checklist":[{"id":"a","done":true}],"checklist":[{"text":"t"}])",
                  R"([{"id":"a","text":"t","done":true}])"},
        FieldCase{R"("checklist":[{"id":"a"},{"id":"b"}],"checklist":[{"id":"c"}])",
                  R"([{"id":"c","text":"","done":false}])"},
        // A null element is the zero record, and leaves an earlier record unchanged.
        FieldCase{R"("checklist":[null])", R"([{"id":"","text":"","done":false}])"},
        FieldCase{R"("checklist":[{"id":"1"}],"checklist":[null])",
                  R"([{"id":"1","text":"","done":false}])"},
        // Inside one element the keys group as in any record: duplicates and folds merge.
        FieldCase{R"("checklist":[{"id":"a","ID":"b","Done":true,"done":null}])",
                  R"([{"id":"b","text":"","done":true}])"},
        FieldCase{R"("checklist":[{"id":"a"}],"checklist":[])", "[]"},
        FieldCase{R"("checklist":["x"])", "cannot read string into struct"},
        FieldCase{R"("checklist":[{"id":"a"}],"checklist":[[]])",
                  "cannot read array into struct"}));

class AttributesRead : public testing::TestWithParam<FieldCase> {};

TEST_P(AttributesRead, ReplacesValuesMemberByMember) {
  EXPECT_EQ(read_field(GetParam().members, [](const Task& t) { return t.attributes; }),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttributesRead,
    testing::Values(
        FieldCase{R"("attributes":{"a":1,"b":2},"attributes":{"a":"x"})", R"({"a":"x","b":2})"},
        FieldCase{R"("attributes":{"a":1},"attributes":null,"attributes":{"b":2})", R"({"b":2})"},
        FieldCase{R"("attributes":{"a":1},"attributes":null)", "{}"},
        FieldCase{R"("attributes":{"a":1},"attributes":{})", R"({"a":1})"},
        // Values are never merged, and the kinds of duplicate values need not agree.
        FieldCase{R"("attributes":{"a":{"x":1}},"attributes":{"a":{"y":2}})", R"({"a":{"y":2}})"},
        FieldCase{R"("attributes":{"a":1,"a":"x"})", R"({"a":"x"})"},
        // Map keys compare after unescaping and never fold.
        FieldCase{R"("attributes":{"\u0061":1,"a":2})", R"({"a":2})"},
        FieldCase{R"("attributes":{"A":1,"a":2})", R"({"A":1,"a":2})"},
        FieldCase{R"("attributes":{"b":1,"B":2,"a":3,"ab":4})", R"({"B":2,"a":3,"ab":4,"b":1})"},
        FieldCase{R"("attributes":{"c":1,"b":2,"c":3,"a":4})", R"({"a":4,"b":2,"c":3})"},
        FieldCase{R"("attributes":{"a":{"c":1,"b":{"x":1},"a":2,"b":3,"c":{"y":[4]}}})",
                  R"({"a":{"a":2,"b":3,"c":{"y":[4]}}})"},
        FieldCase{R"("attributes":{"a":null})", R"({"a":null})"},
        FieldCase{R"("attributes":{"a":[1,{"b":2,"b":3}],"n":12345678901234567890})",
                  R"({"a":[1,{"b":3}],"n":12345678901234567000})"},
        FieldCase{R"("attributes":{"a":1},"Attributes":{"b":2})", R"({"a":1,"b":2})"},
        FieldCase{R"("attributes":{"x":[1e400]})", "cannot read number 1e400 into float64"},
        FieldCase{R"("attributes":"x")", "cannot read string into map"}));

TEST(NodeListRead, KeepsNullEntriesAndMergesNodesAfterTheLastNull) {
  auto ids = [](std::string_view members) {
    auto task = from_slice<Task>("{" + std::string(members) + "}");
    if (!task) return task.error().display();
    std::string out;
    for (const auto& node : task->nodes) {
      out += node ? node->id + "/" + node->type : "-";
      out += " ";
    }
    return out;
  };
  EXPECT_EQ(ids(R"("nodes":[null,{"id":"a"}])"), "- a/ ");
  EXPECT_EQ(ids(R"("nodes":[{"id":"a"}],"nodes":[null])"), "- ");
  EXPECT_EQ(ids(R"("nodes":[null],"nodes":[{"id":"a"}])"), "a/ ");
  EXPECT_EQ(ids(R"("nodes":[{"id":"a","type":"t"}],"nodes":[{"id":"b"}])"), "b/t ");
  // Objects before a null at the same position take no part in the merge.
  EXPECT_EQ(ids(R"("nodes":[{"type":"t"}],"nodes":[null],"nodes":[{"id":"b"}])"), "b/ ");
  EXPECT_EQ(ids(R"("nodes":[{"id":"x","position":"1"}],"nodes":[null])"),
            "cannot read string into int");

  auto node = from_slice<Node>(R"({"children":[null,{"id":"c","parentId":"p"}]})");
  ASSERT_TRUE(node.has_value());
  ASSERT_EQ(node->children.size(), 2u);
  EXPECT_FALSE(node->children[0].has_value());
  EXPECT_EQ(node->children[1]->id, "c");
  EXPECT_EQ(node->children[1]->parent_id, std::optional<std::string>("p"));
}

TEST(OptionalMapRead, NullGivesAbsentAndEmptyObjectGivesPresent) {
  auto content = [](std::string_view members) -> std::string {
    auto node = from_slice<Node>("{" + std::string(members) + "}");
    if (!node) return node.error().display();
    if (!node->content) return "absent";
    return *to_vec_compact(*node->content);
  };
  EXPECT_EQ(content(""), "absent");
  EXPECT_EQ(content(R"("content":null)"), "absent");
  EXPECT_EQ(content(R"("content":{})"), "{}");
  EXPECT_EQ(content(R"("content":{"a":1},"content":null)"), "absent");
  EXPECT_EQ(content(R"("content":{"a":1},"content":null,"content":{"b":true})"), R"({"b":true})");
  EXPECT_EQ(content(R"("content":{"a":1e999},"content":null)"),
            "cannot read number 1e999 into float64");
  EXPECT_EQ(content(R"("content":[])"), "cannot read array into map");
}

TEST(WholeDocumentRead, MapsAndDynamicValues) {
  using Document = std::optional<GoAny::Object>;
  EXPECT_EQ(from_slice<Document>("null").value(), std::nullopt);
  EXPECT_EQ(from_slice<Document>("{}").value(), GoAny::Object{});
  EXPECT_EQ(from_slice<Document>("[1]").error().display(), "cannot read array into map");
  EXPECT_EQ(from_slice<GoAny>("[1e400, 2e400]").error().display(),
            "cannot read number 2e400 into float64");
  EXPECT_EQ(from_slice<GoAny>(R"({"a":[1e400],"b":2e400})").error().display(),
            "cannot read number 2e400 into float64");
  EXPECT_EQ(*to_vec_compact(from_slice<GoAny>(R"({"b":1,"a":[true,null,"x"]})").value()),
            R"({"a":[true,null,"x"],"b":1})");
}

TEST(WholeDocumentRead, MapOfListsTakesTheLaterListWhole) {
  // A repeated map key replaces its value; lists under it are never merged by position.
  using References = std::optional<std::map<std::string, std::vector<test_records::Item>>>;
  auto refs = from_slice<References>(
      R"({"a":[{"id":"1","done":true},{"id":"2"}],"b":[],"a":[{"text":"t"}]})");
  ASSERT_TRUE(refs.has_value()) << refs.error().display();
  ASSERT_TRUE(refs->has_value());
  EXPECT_EQ(*to_vec_compact(**refs), R"({"a":[{"id":"","text":"t","done":false}],"b":[]})");
  EXPECT_EQ(from_slice<References>("null").value(), std::nullopt);
  EXPECT_EQ(from_slice<References>(R"({"a":{}})").error().display(),
            "cannot read object into slice");
}

TEST(RawJsonRead, KeepsTheLastOccurrenceVerbatim) {
  auto raw = [](std::string_view members) -> std::string {
    auto topic = from_slice<Topic>("{" + std::string(members) + "}");
    if (!topic) return topic.error().display();
    return topic->description_nodes.text().value_or("absent");
  };
  EXPECT_EQ(raw(""), "absent");
  EXPECT_EQ(raw(R"("descriptionNodes":[ 1,  2 ])"), "[ 1,  2 ]");
  EXPECT_EQ(raw("\"descriptionNodes\":{\n  \"a\" : \"\\u003c\"\n}"), "{\n  \"a\" : \"\\u003c\"\n}");
  EXPECT_EQ(raw(R"("descriptionNodes":null)"), "null");
  EXPECT_EQ(raw(R"("descriptionNodes":[1],"descriptionNodes":null)"), "null");
  EXPECT_EQ(raw(R"("descriptionNodes":"x","DescriptionNodes":{"b":2})"), R"({"b":2})");
  // Numbers inside are not parsed, so one no float can hold does not fail the read.
  EXPECT_EQ(raw(R"("descriptionNodes":[1e999])"), "[1e999]");
}

TEST(LinksRead, NullElementsAreZeroRecordsAndOtherKindsFail) {
  auto topic = from_slice<Topic>(R"({"links":[null]})");
  ASSERT_TRUE(topic.has_value());
  ASSERT_EQ(topic->links.size(), 1u);
  EXPECT_EQ(topic->links[0], test_records::Link{});
  EXPECT_EQ(from_slice<Topic>(R"({"links":["x"]})").error().display(),
            "cannot read string into struct");
  EXPECT_EQ(from_slice<Project>(R"({"sections":"wiki"})").error().display(),
            "cannot read string into slice");
}

}  // namespace
}  // namespace tessel::gocompat::json
