/*
 * Builds command arguments as JSON values, sends them through the fixture's calls and parses what
 * comes back. A refused call is recorded as a test failure and yields null, so the helpers that
 * read an id from the result cannot carry on with a made-up one. The concurrent check sets up its
 * page with those calls, then sends its edits through call_json on a worker pool of its own and
 * judges the outcome by the page file.
 */
#include "support/content_commands.hpp"

#include <fmt/format.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessel::testing {

using nlohmann::json;

json answer_json(const Answer& answer) {
  if (!answer.resolved) {
    ADD_FAILURE() << "rejected: " << answer.text;
    return nullptr;
  }
  return json::parse(answer.text);
}

json ContentCommands::call_value(std::string_view name, const json& arguments) {
  const Answer answer = call(name, arguments.dump());
  EXPECT_TRUE(answer.resolved) << name << " " << arguments.dump() << ": " << answer.text;
  // The failed expectation does not stop the method. at() throws on the null returned here, so
  // task_with_group ends at the missing id.
  return answer.resolved ? json::parse(answer.text) : json();
}

json ContentCommands::create_node(std::string_view type, std::string_view parent,
                                  std::string_view context_id, std::string_view context_type,
                                  json content) {
  json request = {{"type", type},
                  {"parentId", parent},
                  {"contextId", context_id},
                  {"contextType", context_type},
                  {"position", -1}};
  // Null content leaves the key out of the request instead of sending it as null.
  if (!content.is_null()) request["content"] = std::move(content);
  return call_value("create_node", {{"req", std::move(request)}});
}

std::pair<std::string, std::string> ContentCommands::task_with_group() {
  const json task =
      call_value("create_task", {{"projectId", "p1"}, {"title", "Write"}, {"startNow", false}});
  const std::string task_id = task.at("id");
  const json group = create_node("urn:hd:node:task-content-group", "", task_id, "task");
  return {task_id, group.at("id")};
}

void ContentCommands::set_clock(std::string_view rfc3339) {
  clock_->set(time::GoTime::parse_rfc3339(rfc3339).value());
}

void ContentCommands::expect_concurrent_edits_kept(int writers, int edits) {
  ASSERT_TRUE(call("ensure_node_context",
                   R"({"contextId": "page", "contextType": "wiki", "projectId": "proj"})")
                  .resolved);
  std::vector<std::string> nodes;
  for (int writer = 0; writer < writers; ++writer) {
    nodes.push_back(call_value("create_node", {{"req",
                                                {{"type", "urn:hd:node:text"},
                                                 {"parentId", ""},
                                                 {"contextId", "page"},
                                                 {"contextType", "wiki"},
                                                 {"position", -1}}}})
                        .value("id", ""));
  }
  const auto content = [](int edit) { return json{{"body", fmt::format("edit {}", edit)}}; };

  // With one worker for each writer, no writer's call has to queue behind another's.
  WorkerPool workers(static_cast<std::size_t>(writers));
  const CommandContext context{.state = state_.get(), .app = &app_, .page = nullptr};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer) {
    // The writer number is copied because the loop changes it. The rest is captured by reference,
    // which holds because the threads are joined before these locals go away.
    threads.emplace_back([&, writer] {
      for (int edit = 0; edit < edits; ++edit) {
        const json arguments = {{"contextId", "page"},
                                {"contextType", "wiki"},
                                {"id", nodes[writer]},
                                {"content", content(edit)}};
        const Answer answer = call_json(workers, context, "update_node_content", arguments.dump());
        if (!answer.resolved) ADD_FAILURE() << answer.text;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const json page = json::parse(read_file(data("proj/wiki/page.json")));
  ASSERT_EQ(page.at("nodes").size(), nodes.size());
  for (const json& node : page.at("nodes")) {
    // Each writer waits for an answer before its next edit, so its last edit must be the stored
    // one: ten edits end with "edit 9".
    EXPECT_EQ(node.at("content"), content(edits - 1)) << node.at("id");
  }
}

}  // namespace tessel::testing
