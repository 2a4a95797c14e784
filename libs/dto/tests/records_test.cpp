// Transfer records built in code: the value forms the page receives (texts, numbers, free-form
// values, times), the keys each record leaves out or writes as null, and the answers that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dto_test_support.hpp"
#include "tessel/dto/attachments.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::dto {
namespace {

using gocompat::json::GoAny;
using testing::page_json;
using testing::time_of;

// NaN and the infinities have no JSON number form, so these two constants and their negatives are
// what drive the tests into the null fallback.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// append_page_string adds to the end of the string it is given, so starting from an empty one
// yields just the sent form, its surrounding quotes included.
std::string page_string(std::string_view text) {
  std::string output;
  append_page_string(output, text);
  return output;
}

// Both members are views of string literals, which outlive the test. `sent` holds the complete
// JSON string with its own quotes, so a missing quote fails the comparison too.
struct TextCase {
  std::string_view text;
  std::string_view sent;
};

TEST(PageText, IsEscapedOnlyForQuotesBackslashesAndControls) {
  // The control-character case passes a length of 3 because a view built from the bare literal
  // would end at its leading NUL. The literal "a\xff" "b" is split because a hex escape swallows
  // every hex digit after it, and "b" is one. The bytes e2 82 begin a three-byte sequence that
  // never ends, and each becomes its own U+FFFD. DEL, U+2028, U+2029 and the characters <, > and &
  // pass through unescaped.
  const TextCase cases[] = {
      {"a < b > c & d", R"("a < b > c & d")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"line\nbreak\ttab\rret\bback\fform", R"("line\nbreak\ttab\rret\bback\fform")"},
      {std::string_view("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"\u2028\u2029", "\"\u2028\u2029\""},
      {"Zoë 😀 日本", "\"Zoë 😀 日本\""},
      {"a\xff"
       "b",
       "\"a\uFFFDb\""},
      {"\xe2\x82", "\"\uFFFD\uFFFD\""},
      {"", R"("")"},
  };
  for (const TextCase& one : cases) EXPECT_EQ(page_string(one.text), one.sent) << one.text;
}

TEST(PageValues, FreeFormValuesAreSortedAndNonFiniteNumbersBecomeNull) {
  // Keys go in as b, a, n, big, t and must come out as a, b, big, n, t; the nested object likewise
  // turns y, s into s, y. A NaN inside the array becomes null in its place, so the entry after it
  // keeps its index.
  FreeFormMap content;
  content.emplace("b", GoAny::number(1));
  content.emplace(
      "a", GoAny::array({GoAny::number(kNaN), GoAny::object({{"y", GoAny::number(-kInfinity)},
                                                             {"s", GoAny::string("<&>\n")}})}));
  content.emplace("n", GoAny::null());
  content.emplace("big", GoAny::number(1e21));
  content.emplace("t", GoAny::boolean(true));
  EXPECT_EQ(page_json(content),
            R"({"a":[null,{"s":"<&>\n","y":null}],"b":1,"big":1e+21,"n":null,"t":true})");
  // A map without entries is still an object, never null.
  EXPECT_EQ(page_json(FreeFormMap()), "{}");
}

// Sets only what the shortest answer shows and leaves the other members at their defaults, so a
// test can add one member and see just that key appear. The tests below depend on these exact
// values.
domain::Task minimal_task() {
  domain::Task task;
  task.id = "t1";
  task.project_id = "p1";
  task.priority = domain::Closed<domain::TaskPriority>("none");
  task.title = "Plan";
  task.position = 1024;
  // One time has an offset and no fraction, the other a fraction and Z. Both must come back
  // exactly as given, so neither may be converted to UTC or padded.
  task.created_at = time_of("2024-05-06T09:00:00+02:00");
  task.updated_at = time_of("2024-05-06T09:00:00.5Z");
  return task;
}

// Has to change together with minimal_task(): the keys stand in the order the record writes them,
// not in alphabetical order.
constexpr std::string_view kMinimalTask =
    R"({"id":"t1","projectId":"p1","priority":"none","title":"Plan","position":1024,)"
    R"("createdAt":"2024-05-06T09:00:00+02:00","updatedAt":"2024-05-06T09:00:00.5Z"})";

TEST(TaskAnswer, AMinimalTaskSendsOnlyItsAlwaysWrittenKeys) {
  EXPECT_EQ(page_json(tasks::TaskDto::from(minimal_task())), kMinimalTask);
}

TEST(TaskAnswer, PositionIsTheNumberOrNullWhenNotFinite) {
  // Each fragment ends with the comma before the next key, so 1024 can't be matched by a longer
  // number such as 10245.
  const std::pair<double, std::string_view> cases[] = {
      {1024, R"("position":1024,)"},      {-0.5, R"("position":-0.5,)"},
      {1e21, R"("position":1e+21,)"},     {kNaN, R"("position":null,)"},
      {kInfinity, R"("position":null,)"}, {-kInfinity, R"("position":null,)"},
  };
  for (const auto& [position, sent] : cases) {
    // A new task is built in each round because the conversion below moves from it.
    domain::Task task = minimal_task();
    task.position = position;
    EXPECT_NE(page_json(tasks::TaskDto::from(std::move(task))).find(sent), std::string::npos)
        << position;
  }
}

// Presence, not content, decides here: an empty deadline id and the zero start time are written
// because they were set, while the node list, which has no such distinction, disappears when
// empty. The priority text "someday" passes through Closed unchanged.
TEST(TaskAnswer, PresentButEmptyValuesAreWrittenAndEmptyListsLeftOut) {
  domain::Task task = minimal_task();
  task.deadline_id = "";
  task.priority = domain::Closed<domain::TaskPriority>("someday");
  task.started_at = time::GoTime{};  // the zero time, present
  task.attributes.emplace("b", GoAny::number(2));
  task.attributes.emplace("a", GoAny::string("x"));
  EXPECT_EQ(page_json(tasks::TaskDto::from(std::move(task))),
            R"({"id":"t1","projectId":"p1","deadlineId":"","priority":"someday","title":"Plan",)"
            R"("position":1024,"startedAt":"0001-01-01T00:00:00Z","attributes":{"a":"x","b":2},)"
            R"("createdAt":"2024-05-06T09:00:00+02:00","updatedAt":"2024-05-06T09:00:00.5Z"})");
}

TEST(Conversions, MoveTextsAndContentInsteadOfCopyingThem) {
  domain::Task task = minimal_task();
  // The texts are 200 characters long so that they live on the heap. A short text may sit inside
  // the string object itself, and its address would then change even when it is moved.
  task.title.assign(200, 't');
  task.attributes.emplace("long", GoAny::string(std::string(200, 'a')));
  domain::Node node;
  node.id.assign(200, 'n');
  task.nodes.emplace_back(std::move(node));
  // The addresses are taken before the move, since the task's texts belong to the converted record
  // afterwards. EXPECT_EQ on these pointers compares addresses; comparing the texts would also
  // pass for a copy.
  const char* title = task.title.data();
  const char* attribute = task.attributes.at("long").as_string()->data();
  const char* node_id = task.nodes[0]->id.data();

  const tasks::TaskDto converted = tasks::TaskDto::from(std::move(task));
  EXPECT_EQ(converted.title.data(), title);
  EXPECT_EQ(converted.attributes.at("long").as_string()->data(), attribute);
  EXPECT_EQ(converted.nodes[0]->id.data(), node_id);
}

TEST(Answers, ATimeWithoutATextFormFailsTheWholeAnswer) {
  // 253402300800 is 10000-01-01T00:00:00Z, one second after the last moment of year 9999, so it is
  // the first time in UTC that has no four-digit year.
  const auto year_10000 = *time::GoTime::from_unix(253402300800, 0, 0);
  // An offset of 24 * 3600 seconds is a zone hour of 24, one past the highest that the text form
  // can carry. The year itself is fine, so only the zone can cause the failure.
  const auto zone_24_hours = *time::GoTime::from_unix(0, 0, 24 * 3600);

  domain::Task task = minimal_task();
  task.done_at = year_10000;
  EXPECT_EQ(page_json(tasks::TaskDto::from(std::move(task))),
            "error: time: year outside of range [0,9999]");

  domain::Deadline deadline;
  deadline.date = zone_24_hours;
  EXPECT_EQ(page_json(tasks::DeadlineDto::from(std::move(deadline))),
            "error: time: timezone hour outside of range [0,23]");

  // Deep inside a tree, and inside a list answer.
  domain::Node leaf;
  // The bad time sits in the second child of a root that is itself the second entry of the answer.
  // The writer has by then passed a good node and an absent child, yet the result must be the
  // error alone, with no partial JSON before it.
  leaf.updated_at = year_10000;
  domain::Node root;
  root.children.emplace_back();
  root.children.emplace_back(std::move(leaf));
  domain::NodeList tree;
  tree.emplace_back(std::move(root));
  std::vector<content::NodeDto> answer;
  answer.push_back(content::NodeDto::from(domain::Node{}));
  content::NodeDtoList converted = content::nodes(std::move(tree));
  // nodes() returns entries that may be absent, while the answer holds plain records, so the
  // converted root is unwrapped before it is moved in.
  answer.push_back(std::move(*converted[0]));
  EXPECT_EQ(page_json(answer), "error: time: year outside of range [0,9999]");
}

TEST(NodeLists, KeepEveryAbsentEntryInItsPlace) {
  domain::Node child;
  child.id = "c";
  domain::Node parent;
  parent.id = "p";
  // emplace_back() without an argument appends an absent entry, written as null. Passing
  // domain::Node{}, as for the last list entry below, appends a present node with empty members,
  // written as an object.
  parent.children.emplace_back();
  parent.children.emplace_back(std::move(child));
  parent.children.emplace_back();
  domain::NodeList list;
  list.emplace_back(std::move(parent));
  list.emplace_back();
  list.emplace_back(domain::Node{});

  content::NodeDtoList converted = content::nodes(std::move(list));
  // The size checks are ASSERTs because the lines after them index into the lists.
  ASSERT_EQ(converted.size(), 3u);
  EXPECT_TRUE(converted[0] && !converted[1] && converted[2]);
  ASSERT_EQ(converted[0]->children.size(), 3u);
  EXPECT_EQ(converted[0]->children[1]->id, "c");

  const std::string zero_times =
      R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z")";
  // The part each of the three nodes shares after its id. It has no "children" key, which shows
  // that an empty child list is left out, while absent content is written as null.
  const std::string empty_node = R"("type":"","contextId":"","contextType":"","content":null,)"
                                 R"("position":0,)" +
                                 zero_times;
  EXPECT_EQ(page_json(converted), R"([{"id":"p",)" + empty_node +
                                      R"(,"children":[null,{"id":"c",)" + empty_node +
                                      R"(},null]},null,{"id":"",)" + empty_node + "}]");
}

TEST(NodeAnswer, OptionalMembersAreLeftOutOrNullAsTheirRuleSays) {
  domain::Node node;
  node.id = "n";
  node.type = "urn:hd:node:text";
  node.parent_id = "";
  node.actor_id = "a<1>";
  node.context_type = domain::Closed<domain::ContextType>("wiki");
  // Makes the content present but empty, which is sent as {}; without this line it would be null.
  // The parent id set to "" is likewise written, whereas the child list left empty has no key.
  node.content.emplace();
  node.position = -7;
  EXPECT_EQ(
      page_json(content::NodeDto::from(std::move(node))),
      R"({"id":"n","type":"urn:hd:node:text","parentId":"","contextId":"","contextType":"wiki",)"
      R"("content":{},"position":-7,"actorId":"a<1>","createdAt":"0001-01-01T00:00:00Z",)"
      R"("updatedAt":"0001-01-01T00:00:00Z"})");
}

TEST(NodeDefinitionAnswer, WritesAllSixKeysWithNullOnlyForAnAbsentContextList) {
  // The initializers follow the member order. Only the context list can be absent and so null; the
  // two empty braces give an empty list and an empty map, sent as [] and {}.
  content::NodeDefinitionDto open{"urn:hd:node:text", "Text", "type", std::nullopt, {}, {}};
  EXPECT_EQ(page_json(open),
            R"({"type":"urn:hd:node:text","label":"Text","icon":"type","contextTypes":null,)"
            R"("allowedChildren":[],"defaultContent":{}})");
  content::NodeDefinitionDto block{"urn:hd:node:wiki-block",
                                   "Wiki Block",
                                   "layout",
                                   std::vector<Text>{"wiki"},
                                   {"urn:hd:node:wiki-content-group"},
                                   {{"nodes", GoAny::array()}}};
  EXPECT_EQ(page_json(block),
            R"({"type":"urn:hd:node:wiki-block","label":"Wiki Block","icon":"layout",)"
            R"("contextTypes":["wiki"],"allowedChildren":["urn:hd:node:wiki-content-group"],)"
            R"("defaultContent":{"nodes":[]}})");
}

TEST(ListAnswers, KeepOrderAndAnswerEmptyAsAnEmptyArray) {
  std::vector<domain::Status> statuses(3);
  // The ids are neither ascending nor descending, so sorting either way would show in the answer.
  statuses[0].id = "s2";
  statuses[1].id = "s1";
  statuses[2].id = "s3";
  const std::vector<tasks::StatusDto> converted = from_each<tasks::StatusDto>(std::move(statuses));
  EXPECT_EQ(page_json(converted),
            R"([{"id":"s2","name":""},{"id":"s1","name":""},{"id":"s3","name":""}])");
  EXPECT_EQ(page_json(std::vector<tasks::TaskDto>()), "[]");
  // An absent record as the whole answer is null, unlike the empty list above.
  EXPECT_EQ(page_json(std::optional<tasks::StandupDto>()), "null");
}

TEST(ReferenceAnswer, CarriesItsThreeKeysInOrder) {
  tasks::ReferenceDto reference{"topic", "t1", "Pricing & plans"};
  EXPECT_EQ(page_json(reference),
            R"({"resourceType":"topic","resourceId":"t1","resourceTitle":"Pricing & plans"})");
}

TEST(AttachmentAnswer, SizeIsANumberAndTheTimeCarriesOnlyItsSignificantFraction) {
  domain::Attachment attachment;
  attachment.id = "a";
  // Five billion exceeds even an unsigned 32-bit number (4294967295), so a narrowed size would
  // come out wrong.
  attachment.size = 5'000'000'000;
  // The fraction .120 is sent as .12: trailing zeros are dropped, while the offset stays +02:00.
  attachment.created_at = time_of("2024-05-06T09:00:00.120+02:00");
  EXPECT_EQ(page_json(attachments::AttachmentDto::from(std::move(attachment))),
            R"({"id":"a","projectId":"","filename":"","mimeType":"","size":5000000000,)"
            R"("sha256":"","createdAt":"2024-05-06T09:00:00.12+02:00"})");
}

}  // namespace
}  // namespace tessel::dto
