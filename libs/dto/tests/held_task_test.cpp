// A task as its store holds it is written exactly as the TaskDto made from a copy of it: over the
// stored fixtures, over the values the page's form writes apart from the data files' form (texts
// with '<', '>', '&', U+2028, controls and broken UTF-8; numbers that are not finite; free-form
// values of every kind; absent node entries; times in odd zones, with fractions, or out of range),
// and over a content tree as deep as the files allow, on a small stack.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "dto_test_support.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/dto/tasks.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::dto::tasks {
namespace {

using gocompat::json::GoAny;
using testing::page_json;
using testing::read_stored;

// The answer of a held task, beside the answer of the TaskDto made from a copy of it.
struct Answers {
  std::string held;
  std::string converted;
};

Answers answers_of(const domain::Task& task) {
  const auto held = std::make_shared<const domain::Task>(task);
  return {page_json(HeldTaskDto::from(held)), page_json(TaskDto::from(task))};
}

// A stored task with every member present, a priority word outside the set, and nodes with
// absent entries, content present, empty and absent, and children.
domain::Task every_member() {
  constexpr std::string_view kStored = R"({
    "id": "t", "projectId": "p", "deadlineId": "", "nodeId": "n", "contextId": "c",
    "contextType": "wiki", "groupId": "g", "statusId": "s", "priority": "someday",
    "dependsOn": ["a", "b"], "title": "x", "position": 1,
    "checklist": [{"id": "c1", "text": "one", "done": true}, {"id": "c2", "text": "", "done": false}],
    "startedAt": "2024-05-06T09:15:00.123456789+05:45", "doneAt": "0001-01-01T00:00:00Z",
    "attributes": {"n": 3, "list": [1, "two", null, true, {"k": []}], "empty": {}, "s": "v"},
    "nodes": [null, {"id": "n1", "type": "urn:hd:node:text", "parentId": "", "contextId": "t",
      "contextType": "task", "content": {}, "position": -7, "actorId": "a",
      "createdAt": "2024-01-01T00:00:00-03:30", "updatedAt": "2024-01-01T00:00:00.5Z",
      "children": [{"id": "n2", "type": "urn:hd:node:text", "contextId": "t",
        "contextType": "elsewhere", "content": null, "position": 0,
        "createdAt": "2024-01-01T00:00:00Z", "updatedAt": "2024-01-01T00:00:00Z"}, null]}],
    "createdAt": "2023-12-31T23:59:59.999999999-12:00", "updatedAt": "2024-02-29T12:00:00+14:00"
  })";
  auto task = gocompat::json::from_slice<domain::Task>(kStored);
  EXPECT_TRUE(task) << task.error().display();
  return task.value_or(domain::Task{});
}

TEST(HeldTask, IsWrittenAsTheTaskDtoMadeFromACopyOfIt) {
  const std::string odd_text =
      std::string("<a & b>\u2028\u2029\"\\/\x01\x1f\x7f") + "\xff\xc3" + "\xe2\x82" + "é😀";
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view name;
    std::function<void(domain::Task&)> change;
  };
  const Case cases[] = {
      {"as stored", [](domain::Task&) {}},
      {"odd texts in every text member",
       [&](domain::Task& task) {
         for (std::string* text : {&task.id, &task.project_id, &task.title}) *text = odd_text;
         for (std::optional<std::string>* text :
              {&task.deadline_id, &task.node_id, &task.context_id, &task.context_type,
               &task.group_id, &task.status_id}) {
           *text = odd_text;
         }
         task.depends_on = {odd_text, ""};
         task.checklist.front().text = odd_text;
         task.attributes.insert_or_assign(odd_text, GoAny::string(odd_text));
         task.nodes.at(1)->id = odd_text;
         task.nodes.at(1)->content->insert_or_assign("k", GoAny::string(odd_text));
       }},
      {"a position that is not finite", [&](domain::Task& task) { task.position = not_a_number; }},
      {"an infinite position", [&](domain::Task& task) { task.position = -infinity; }},
      {"a negative zero position", [](domain::Task& task) { task.position = -0.0; }},
      {"a large position", [](domain::Task& task) { task.position = 1e21; }},
      {"the smallest position", [](domain::Task& task) { task.position = 5e-324; }},
      {"free-form numbers that are not finite",
       [&](domain::Task& task) {
         task.attributes.insert_or_assign("nan", GoAny::number(not_a_number));
         task.nodes.at(1)->content->insert_or_assign("inf", GoAny::number(infinity));
       }},
      {"every optional member absent and every list empty",
       [](domain::Task& task) {
         task.deadline_id.reset();
         task.node_id.reset();
         task.context_id.reset();
         task.context_type.reset();
         task.group_id.reset();
         task.status_id.reset();
         task.depends_on.clear();
         task.checklist.clear();
         task.started_at.reset();
         task.done_at.reset();
         task.attributes.clear();
         task.nodes.clear();
       }},
      {"only absent node entries", [](domain::Task& task) { task.nodes = domain::NodeList(3); }},
      {"a time outside the years written",
       [](domain::Task& task) {
         task.nodes.at(1)->children.at(0)->updated_at =
             *time::GoTime::from_unix(-62167219201, 0, 0);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    domain::Task task = every_member();
    each.change(task);
    const Answers answers = answers_of(task);
    EXPECT_EQ(answers.held, answers.converted);
  }
}

TEST(HeldTask, TheStoredFixturesAreWrittenAsTheirGoldenAnswers) {
  for (const std::string_view fixture :
       {"task_full.json", "task_sparse.json", "task_present_empty.json"}) {
    SCOPED_TRACE(fixture);
    std::string expected = testing::read_data("golden/" + std::string(fixture));
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(answers_of(read_stored<domain::Task>(fixture)).held, expected);
  }
}

TEST(HeldTask, AContentTreeAsDeepAsTheFilesAllowIsWrittenOnASmallStack) {
  test_support::run_on_small_stack([] {
    domain::Task task;
    domain::NodeList* level = &task.nodes;
    for (int depth = 0; depth < 5000; ++depth) {
      domain::Node node;
      node.id = std::to_string(depth);
      node.content.emplace().emplace("<depth>", GoAny::number(depth));
      level->emplace_back();
      level = &level->emplace_back(std::move(node))->children;
    }
    const Answers answers = answers_of(task);
    EXPECT_EQ(answers.held, answers.converted);
    EXPECT_FALSE(answers.held.starts_with("error"));
  });
}

}  // namespace
}  // namespace tessel::dto::tasks
