// The task commands end to end through the dispatcher: JSON arguments in, the exact answer or
// rejection text out, against a real temporary data folder with a fixed clock and sequential ids.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/workspace_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::nth_id;
using testing::rejected;
using testing::resolved;

class TaskCommands : public testing::WorkspaceCommands {
 protected:
  // Making these projects draws no id, so the first record that a test creates still gets
  // nth_id(1).
  TaskCommands() {
    make_project("p");
    make_project("p1");
    make_project("p2");
  }
  // Creates a task of `project` and returns its id.
  std::string create_task(std::string_view project, std::string_view title = "Write") {
    const std::string answer = ok(
        "create_task", json{{"projectId", project}, {"title", title}, {"startNow", false}}.dump());
    return json::parse(answer).value("id", "");
  }

  // Reads the task back through list_tasks, so the checks see what a caller of the commands would
  // see. An id that is not listed records a failure and yields null.
  json task(const std::string& id) {
    for (const json& each : json::parse(ok("list_tasks", "{}"))) {
      if (each["id"] == id) return each;
    }
    ADD_FAILURE() << "no task " << id;
    return {};
  }

  Answer call_on(std::string_view name, json arguments) { return call(name, arguments.dump()); }
};

TEST_F(TaskCommands, CreateAnswersTheStoredTaskAndListCoversEveryProject) {
  EXPECT_EQ(call("list_tasks", "{}"), resolved("[]"));
  // The title is trimmed, the first position is 1024, and startNow sets the start to the clock's
  // time, the same as both stamps.
  EXPECT_EQ(call("create_task", R"({"projectId": "p1", "title": "  Write  ", "startNow": true})"),
            resolved(R"({"id":")" + nth_id(1) +
                     R"(","projectId":"p1","priority":"none","title":"Write","position":1024,)"
                     R"("startedAt":"2024-05-01T10:00:00Z","createdAt":"2024-05-01T10:00:00Z",)"
                     R"("updatedAt":"2024-05-01T10:00:00Z"})"));
  const std::string second = create_task("p2", "Read");
  EXPECT_FALSE(task(second).contains("startedAt"));
  // Positions go up by 1024 across all projects together: the first task of "p2" gets 2048 because
  // "p1" already holds 1024.
  EXPECT_EQ(task(second)["position"], 2048);
  EXPECT_EQ(json::parse(ok("list_tasks", "{}")).size(), 2u);

  EXPECT_EQ(call("create_task", R"({"projectId": "p1", "title": "   ", "startNow": false})"),
            rejected("title cannot be empty"));
  // A number is not taken for a boolean. The arguments are refused by type, with a text that names
  // both the argument and the command.
  EXPECT_EQ(call("create_task", R"({"projectId": "p1", "title": "x", "startNow": 1})"),
            rejected("invalid args `startNow` for command `create_task`: invalid type: integer "
                     "`1`, expected a boolean"));
  EXPECT_EQ(call("update_task_title", json{{"id", second}, {"title", " Read more "}}.dump()),
            resolved("null"));
  EXPECT_EQ(task(second)["title"], "Read more");
  EXPECT_EQ(call("update_task_title", json{{"id", second}, {"title", ""}}.dump()),
            rejected("title cannot be empty"));
}

// Words and dates are refused before the task is read; a good word for a missing task is
// "not found"; the first bad argument decides the channel's text.
TEST_F(TaskCommands, RefusalsComeInTheirOrder) {
  struct Case {
    std::string_view command;
    std::string_view arguments;
    std::string text;
  };
  // The missing record "nobody" shows which check comes first. A badly written status, priority or
  // date is refused for itself, while an empty date is accepted as an argument and only then is
  // the task not found. The last rows fail on the arguments themselves: with id 5 and no statusId,
  // the id is reported because it is read first, and 3000000000 is refused because i32 ends at
  // 2147483647.
  const Case cases[] = {
      {"set_task_builtin_status", R"({"id": "nobody", "status": "Done"})",
       R"(unknown task status "Done")"},
      {"set_task_builtin_status", R"({"id": "nobody", "status": " done"})",
       R"(unknown task status " done")"},
      {"set_task_builtin_status", R"({"id": "nobody", "status": "done"})", "not found"},
      {"set_task_priority", R"({"id": "nobody", "priority": "High"})",
       R"(unknown priority "High")"},
      {"set_task_priority", R"({"id": "nobody", "priority": "none"})", "not found"},
      {"set_task_done_at", R"({"id": "nobody", "dateIso": "2024-05-01"})",
       R"(parsing time "2024-05-01" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "T")"},
      {"set_task_started_at", R"({"id": "nobody", "dateIso": "2024-13-01T00:00:00Z"})",
       R"(parsing time "2024-13-01T00:00:00Z": month out of range)"},
      {"set_task_started_at", R"({"id": "nobody", "dateIso": "2024-05-01T10:00:00Z "})",
       R"(parsing time "2024-05-01T10:00:00Z ": extra text: " ")"},
      {"set_task_started_at", R"({"id": "nobody", "dateIso": ""})", "not found"},
      {"add_task_dependency", R"({"id": "nobody", "blockerId": "nobody"})",
       "a task cannot depend on itself"},
      {"update_task_title", R"({"id": "nobody", "title": "x"})", "not found"},
      {"set_task_status", R"({"id": "nobody", "statusId": "s"})", "not found"},
      {"set_task_project", R"({"id": "nobody", "projectId": "p"})", "not found"},
      {"set_task_attributes", R"({"id": "nobody"})", "not found"},
      {"delete_task", R"({"id": "nobody"})", "not found"},
      {"move_task", R"({"id": "nobody", "afterId": "x", "beforeId": ""})", "not found"},
      {"add_checklist_item", R"({"taskId": "nobody", "text": "x"})", "not found"},
      {"set_task_status", R"({"id": "t"})",
       "invalid args `statusId` for command `set_task_status`: command set_task_status missing "
       "required key statusId"},
      {"set_task_status", R"({"id": 5})",
       "invalid args `id` for command `set_task_status`: invalid type: integer `5`, expected a "
       "string"},
      {"move_checklist_item", R"({"taskId": "t", "itemId": "i", "toIndex": 2.5})",
       "invalid args `toIndex` for command `move_checklist_item`: invalid type: floating point "
       "`2.5`, expected i32"},
      {"move_checklist_item", R"({"taskId": "t", "itemId": "i", "toIndex": 3000000000})",
       "invalid args `toIndex` for command `move_checklist_item`: invalid value: integer "
       "`3000000000`, expected i32"},
      {"set_task_attributes", R"({"id": "t", "attributes": []})",
       "invalid args `attributes` for command `set_task_attributes`: invalid type: sequence, "
       "expected a map"},
      {"set_task_group", R"({"id": "../tasks/x", "groupId": ""})", "not found"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(call(each.command, each.arguments), rejected(each.text))
        << each.command << " " << each.arguments;
  }
  // No refused command may leave a task behind.
  EXPECT_EQ(call("list_tasks", "{}"), resolved("[]"));
}

TEST_F(TaskCommands, ProgressDatesKeepTheirOffsetAndTheirOrder) {
  const std::string id = create_task("p1");
  const auto set = [&](std::string_view command, std::string_view date) {
    return call_on(command, {{"id", id}, {"dateIso", date}});
  };
  // The task has no start yet, so setting its end also sets its start to the same moment. Both
  // keep the +02:00 they were given instead of being turned into UTC.
  EXPECT_EQ(set("set_task_done_at", "2024-05-01T10:00:00+02:00"), resolved("null"));
  json stored = task(id);
  EXPECT_EQ(stored["doneAt"], "2024-05-01T10:00:00+02:00");
  EXPECT_EQ(stored["startedAt"], "2024-05-01T10:00:00+02:00");

  // An end two hours before the start is accepted because it falls on the same day, while the next
  // call, with an end on the day before, is refused.
  EXPECT_EQ(set("set_task_done_at", "2024-05-01T08:00:00+02:00"), resolved("null"));
  EXPECT_EQ(set("set_task_done_at", "2024-04-30T23:00:00+02:00"),
            rejected("end date cannot be before the start date"));
  EXPECT_EQ(set("set_task_started_at", "2024-05-02T00:00:00Z"),
            rejected("start date cannot be after the end date"));
  // The two refused dates left the last accepted end in place.
  EXPECT_EQ(task(id)["doneAt"], "2024-05-01T08:00:00+02:00");

  // An empty date clears the end and leaves the start alone.
  EXPECT_EQ(set("set_task_done_at", ""), resolved("null"));
  stored = task(id);
  EXPECT_FALSE(stored.contains("doneAt"));
  EXPECT_TRUE(stored.contains("startedAt"));

  ASSERT_EQ(set("set_task_done_at", "2024-05-03T12:00:00Z"), resolved("null"));
  // Clearing the start takes the end with it, so a task does not keep an end without a start. The
  // end is set again just before so that there is one to lose.
  EXPECT_EQ(set("set_task_started_at", ""), resolved("null"));
  stored = task(id);
  EXPECT_FALSE(stored.contains("startedAt"));
  EXPECT_FALSE(stored.contains("doneAt"));
}

TEST_F(TaskCommands, BuiltinStatusesSetTimesAndClearTheCustomStatus) {
  const std::string id = create_task("p1");
  const auto status = [&](std::string_view word) {
    return call_on("set_task_builtin_status", {{"id", id}, {"status", word}});
  };
  // The custom status id is stored as given, without a check that such a status exists.
  ASSERT_EQ(call_on("set_task_status", {{"id", id}, {"statusId", "not-looked-up"}}),
            resolved("null"));
  EXPECT_EQ(task(id)["statusId"], "not-looked-up");

  // Choosing a built-in status removes the custom one, and "doing" starts a task that had no start
  // at the clock's time.
  ASSERT_EQ(status("doing"), resolved("null"));
  json stored = task(id);
  EXPECT_FALSE(stored.contains("statusId"));
  EXPECT_EQ(stored["startedAt"], "2024-05-01T10:00:00Z");

  // Moving the clock lets the following checks tell a newly set time from the start that was kept
  // from May 1.
  set_clock("2024-05-04T09:00:00Z");
  ASSERT_EQ(status("done"), resolved("null"));
  EXPECT_EQ(task(id)["doneAt"], "2024-05-04T09:00:00Z");

  // Doing keeps the start it has and clears the end.
  ASSERT_EQ(status("doing"), resolved("null"));
  stored = task(id);
  EXPECT_EQ(stored["startedAt"], "2024-05-01T10:00:00Z");
  EXPECT_FALSE(stored.contains("doneAt"));

  ASSERT_EQ(status("todo"), resolved("null"));
  stored = task(id);
  EXPECT_FALSE(stored.contains("startedAt"));
  EXPECT_FALSE(stored.contains("doneAt"));

  ASSERT_EQ(call_on("set_task_status", {{"id", id}, {"statusId", "s"}}), resolved("null"));
  // An empty status id removes the custom status, so the key disappears instead of holding an
  // empty string.
  ASSERT_EQ(call_on("set_task_status", {{"id", id}, {"statusId", ""}}), resolved("null"));
  EXPECT_FALSE(task(id).contains("statusId"));
  EXPECT_EQ(call_on("set_task_priority", {{"id", id}, {"priority", "urgent"}}), resolved("null"));
  EXPECT_EQ(task(id)["priority"], "urgent");
}

TEST_F(TaskCommands, ProjectMovesDropWhatBelongsElsewhereAndTakeTheReminders) {
  const std::string id = create_task("p1");
  const std::string group =
      json::parse(ok("create_task_group", R"({"projectId": "p1", "name": "Backlog"})"))["id"];
  const std::string deadline = json::parse(ok(
      "create_deadline",
      R"({"projectId": "p1", "name": "Ship", "dateIso": "2024-06-01", "description": ""})"))["id"];
  // The reminder is tied to the task through its context id and type, and its own projectId starts
  // as "p1". That field has to change when the task moves.
  const std::string reminder =
      json::parse(ok("create_reminder", json{{"projectId", "p1"},
                                             {"nodeId", ""},
                                             {"contextId", id},
                                             {"contextType", "task"},
                                             {"message", "go"},
                                             {"triggerAtIso", "2024-05-02T09:00:00Z"}}
                                            .dump()))["id"];
  // The group and the deadline must really be set, or their absence after the move would prove
  // nothing. That is why these two calls are asserted.
  ASSERT_EQ(call_on("set_task_group", {{"id", id}, {"groupId", group}}), resolved("null"));
  ASSERT_EQ(call_on("set_task_deadline", {{"id", id}, {"deadlineId", deadline}}), resolved("null"));

  // The task's own project: nothing is written.
  set_clock("2024-05-02T10:00:00Z");
  const std::string before = read_data("tasks/" + id + ".json");
  // The answer is the name of the group that the task lost by moving. It is empty here, since the
  // task stays where it is, and "Backlog" for the real move below.
  EXPECT_EQ(call_on("set_task_project", {{"id", id}, {"projectId", "p1"}}), resolved(R"("")"));
  EXPECT_EQ(read_data("tasks/" + id + ".json"), before);

  EXPECT_EQ(call_on("set_task_project", {{"id", id}, {"projectId", "p2"}}),
            resolved(R"("Backlog")"));
  const json stored = task(id);
  EXPECT_EQ(stored["projectId"], "p2");
  EXPECT_FALSE(stored.contains("groupId"));
  EXPECT_FALSE(stored.contains("deadlineId"));
  EXPECT_EQ(stored["updatedAt"], "2024-05-02T10:00:00Z");
  // The reminder follows its task into the new project.
  EXPECT_EQ(json::parse(ok("get_reminder", json{{"id", reminder}}.dump()))["projectId"], "p2");

  // A group or deadline of another project is refused; an unknown one is not found.
  EXPECT_EQ(call_on("set_task_group", {{"id", id}, {"groupId", group}}),
            rejected("group belongs to a different project"));
  EXPECT_EQ(call_on("set_task_deadline", {{"id", id}, {"deadlineId", deadline}}),
            rejected("deadline belongs to a different project"));
  EXPECT_EQ(call_on("set_task_group", {{"id", id}, {"groupId", "nope"}}), rejected("not found"));
  EXPECT_EQ(call_on("set_task_deadline", {{"id", id}, {"deadlineId", "nope"}}),
            rejected("not found"));
}

TEST_F(TaskCommands, MovesBetweenNeighbours) {
  const std::string a = create_task("p1", "a");
  const std::string b = create_task("p2", "b");
  const std::string c = create_task("p1", "c");
  // Joins the one-letter titles in listed order, so that a whole ordering can be compared as one
  // short string.
  const auto order = [&] {
    std::string titles;
    for (const json& each : json::parse(ok("list_tasks", "{}"))) {
      titles += each["title"].get<std::string>();
    }
    return titles;
  };
  // The three tasks start at positions 1024, 2048 and 3072. Naming no neighbour, or naming the
  // task as its own neighbour, resolves without changing the file.
  const std::string before = read_data("tasks/" + c + ".json");
  EXPECT_EQ(call_on("move_task", {{"id", c}, {"afterId", ""}, {"beforeId", ""}}), resolved("null"));
  EXPECT_EQ(call_on("move_task", {{"id", c}, {"afterId", c}, {"beforeId", ""}}), resolved("null"));
  EXPECT_EQ(read_data("tasks/" + c + ".json"), before);

  // The new position is halfway between the neighbours: (1024 + 2048) / 2 = 1536. The neighbour
  // "b" belongs to another project, which does not matter for moving.
  EXPECT_EQ(call_on("move_task", {{"id", c}, {"afterId", a}, {"beforeId", b}}), resolved("null"));
  EXPECT_EQ(order(), "acb");
  EXPECT_EQ(task(c)["position"], 1536);
  // A neighbour that does not exist refuses the move, and the later order shows that "a" was still
  // free to be moved.
  EXPECT_EQ(call_on("move_task", {{"id", a}, {"afterId", ""}, {"beforeId", "ghost"}}),
            rejected("not found"));
  // With only a task to come after, "a" goes behind "b" at 2048, the last one by now, while "c" at
  // 1536 comes first.
  EXPECT_EQ(call_on("move_task", {{"id", a}, {"afterId", b}, {"beforeId", ""}}), resolved("null"));
  EXPECT_EQ(order(), "cba");
}

TEST_F(TaskCommands, ChecklistItemsAreAddedEditedAndMovedWithClamping) {
  const std::string id = create_task("p1");
  // The task itself took the first id, so the items "one", "two" and "three" get ids 2, 3 and 4.
  EXPECT_EQ(call_on("add_checklist_item", {{"taskId", id}, {"text", "  one "}}),
            resolved(R"({"id":")" + nth_id(2) + R"(","text":"one","done":false})"));
  ok("add_checklist_item", json{{"taskId", id}, {"text", "two"}}.dump());
  ok("add_checklist_item", json{{"taskId", id}, {"text", "three"}}.dump());
  const auto texts = [&] {
    std::string all;
    // The task is held in a local because the loop refers into its checklist, which would be gone
    // if it were read straight from the returned temporary.
    const json stored = task(id);
    for (const json& item : stored["checklist"]) all += item["text"].get<std::string>() + ",";
    return all;
  };
  EXPECT_EQ(call_on("add_checklist_item", {{"taskId", id}, {"text", "  "}}),
            rejected("a checklist item needs some text"));
  // An index below zero is taken as the front, and one past the end, such as 999 below, as the
  // last place. Neither is refused.
  EXPECT_EQ(
      call_on("move_checklist_item", {{"taskId", id}, {"itemId", nth_id(4)}, {"toIndex", -5}}),
      resolved("null"));
  EXPECT_EQ(texts(), "three,one,two,");
  EXPECT_EQ(
      call_on("move_checklist_item", {{"taskId", id}, {"itemId", nth_id(4)}, {"toIndex", 999}}),
      resolved("null"));
  EXPECT_EQ(texts(), "one,two,three,");

  EXPECT_EQ(
      call_on("rename_checklist_item", {{"taskId", id}, {"itemId", nth_id(2)}, {"text", " 1 "}}),
      resolved("null"));
  EXPECT_EQ(
      call_on("set_checklist_item_done", {{"taskId", id}, {"itemId", nth_id(3)}, {"done", true}}),
      resolved("null"));
  EXPECT_EQ(call_on("delete_checklist_item", {{"taskId", id}, {"itemId", nth_id(4)}}),
            resolved("null"));
  EXPECT_EQ(task(id)["checklist"],
            json::parse(R"([{"id":")" + nth_id(2) + R"(","text":"1","done":false},{"id":")" +
                        nth_id(3) + R"(","text":"two","done":true}])"));
  // Item 4 was just deleted, so every command that works on an item must report it missing. One
  // set of arguments serves all four, since each command ignores the keys it does not use.
  for (const std::string_view command : {"set_checklist_item_done", "delete_checklist_item",
                                         "move_checklist_item", "rename_checklist_item"}) {
    EXPECT_EQ(
        call_on(
            command,
            {{"taskId", id}, {"itemId", nth_id(4)}, {"done", true}, {"toIndex", 0}, {"text", "x"}}),
        rejected("not found"))
        << command;
  }
}

TEST_F(TaskCommands, AttributesAreReplacedAndNullOrLeftOutEmptiesThem) {
  const std::string id = create_task("p1");
  EXPECT_EQ(call_on("set_task_attributes", {{"id", id}, {"attributes", {{"size", 3}, {"k", "v"}}}}),
            resolved("null"));
  EXPECT_EQ(task(id)["attributes"], json::parse(R"({"k":"v","size":3})"));
  // Each piece is pasted into the JSON text after the id. They stand for a null value, a missing
  // key and an empty object, and the unknown key "extra" is ignored in all three cases.
  for (const std::string_view attributes :
       {R"(, "attributes": null)", "", R"(, "attributes": {})"}) {
    // The attributes are filled again in each round, so that there is something for the call to
    // empty.
    ok("set_task_attributes", json{{"id", id}, {"attributes", {{"a", 1}}}}.dump());
    EXPECT_EQ(call("set_task_attributes",
                   R"({"id": ")" + id + "\"" + std::string(attributes) + R"(, "extra": 1})"),
              resolved("null"));
    EXPECT_FALSE(task(id).contains("attributes")) << attributes;
  }
}

TEST_F(TaskCommands, DependenciesRefuseCirclesAndDeleteCleansThemUp) {
  const std::string a = create_task("p1", "a");
  const std::string b = create_task("p1", "b");
  EXPECT_EQ(call_on("add_task_dependency", {{"id", a}, {"blockerId", b}}), resolved("null"));
  // Adding the same blocker twice resolves both times but stores it once.
  EXPECT_EQ(call_on("add_task_dependency", {{"id", a}, {"blockerId", b}}), resolved("null"));
  EXPECT_EQ(task(a)["dependsOn"], json::array({b}));
  // "a" already waits for "b", so letting "b" wait for "a" would close a circle of two.
  EXPECT_EQ(call_on("add_task_dependency", {{"id", b}, {"blockerId", a}}),
            rejected("that would create a circular dependency"));
  EXPECT_EQ(call_on("add_task_dependency", {{"id", a}, {"blockerId", "ghost"}}),
            rejected("not found"));

  // Deleting the blocker takes its id out of the task that waited for it. That was the only entry,
  // so the whole key disappears from the task.
  EXPECT_EQ(call_on("delete_task", {{"id", b}}), resolved("null"));
  EXPECT_FALSE(task(a).contains("dependsOn"));
  EXPECT_EQ(read_data("tasks/" + b + ".json"), "<missing>");
}

// Sixteen commands that each change a different part of one task, all at once: every change
// survives.
TEST_F(TaskCommands, ConcurrentEditsOfOneTaskThroughDifferentCommandsLoseNothing) {
  const std::string id = create_task("p1");
  const std::string blocker = create_task("p1", "blocker");
  const std::string group =
      json::parse(ok("create_task_group", R"({"projectId": "p1", "name": "G"})"))["id"];
  const std::string deadline = json::parse(
      ok("create_deadline",
         R"({"projectId": "p1", "name": "D", "dateIso": "2024-06-01", "description": ""})"))["id"];
  // The fixture's own pool has four workers. Sixteen here let all the commands be in progress at
  // the same time.
  WorkerPool workers{16};
  std::vector<std::pair<std::string, json>> changes = {
      {"update_task_title", {{"id", id}, {"title", "Renamed"}}},
      {"set_task_priority", {{"id", id}, {"priority", "high"}}},
      {"set_task_status", {{"id", id}, {"statusId", "review"}}},
      {"set_task_group", {{"id", id}, {"groupId", group}}},
      {"set_task_deadline", {{"id", id}, {"deadlineId", deadline}}},
      {"set_task_attributes", {{"id", id}, {"attributes", {{"k", "v"}}}}},
      {"add_task_dependency", {{"id", id}, {"blockerId", blocker}}},
      {"set_task_started_at", {{"id", id}, {"dateIso", "2024-04-01T08:00:00Z"}}},
      {"move_task", {{"id", id}, {"afterId", blocker}, {"beforeId", ""}}},
  };
  // The nine changes above are filled up to sixteen with seven checklist items, which is the count
  // checked at the end.
  for (int item = 0; changes.size() < 16; ++item) {
    changes.push_back(
        {"add_checklist_item", {{"taskId", id}, {"text", "item " + std::to_string(item)}}});
  }
  std::vector<std::thread> threads;
  // The answers have their full size before any thread starts, so each thread writes to its own
  // slot and the vector never grows under them.
  std::vector<Answer> answers(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    threads.emplace_back([&, i] {
      answers[i] = testing::call_json(
          workers, CommandContext{.state = state_.get(), .app = nullptr, .page = nullptr},
          changes[i].first, changes[i].second.dump());
    });
  }
  // The answers and the stored task are read only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_TRUE(answers[i].resolved) << changes[i].first << ": " << answers[i].text;
  }
  const json stored = task(id);
  EXPECT_EQ(stored["title"], "Renamed");
  EXPECT_EQ(stored["priority"], "high");
  EXPECT_EQ(stored["statusId"], "review");
  EXPECT_EQ(stored["groupId"], group);
  EXPECT_EQ(stored["deadlineId"], deadline);
  EXPECT_EQ(stored["attributes"], json::parse(R"({"k":"v"})"));
  EXPECT_EQ(stored["dependsOn"], json::array({blocker}));
  EXPECT_EQ(stored["startedAt"], "2024-04-01T08:00:00Z");
  // The task began at 1024 and its blocker at 2048. Moving it behind the blocker, with nothing
  // after it, adds 1024 to the blocker's position and gives 3072.
  EXPECT_EQ(stored["position"], 3072);
  EXPECT_EQ(stored["checklist"].size(), 7u);
}

}  // namespace
}  // namespace tessel
