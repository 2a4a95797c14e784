// The command fixture with what the tests of the content and discussion commands add: calls whose
// arguments are built as JSON values and whose answers are read back as JSON values, moving the
// clock, and many concurrent edits of one wiki page.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "support/command_fixture.hpp"

namespace tessel::testing {

// Returns the JSON value of a resolved answer (a test failure and null for a rejected one).
[[nodiscard]] nlohmann::json answer_json(const Answer& answer);

class ContentCommands : public CommandFixture {
 public:
  // Calls command `name` with `arguments` and returns the JSON value it resolved with.
  nlohmann::json call_value(std::string_view name, const nlohmann::json& arguments);

  // Creates a node of `type` at the end of `parent` (empty: the top) in the content of the record
  // `context_id` of `context_type`, holding `content` unless it is null; returns the answer's
  // value (the node, or null when refused).
  nlohmann::json create_node(std::string_view type, std::string_view parent,
                             std::string_view context_id, std::string_view context_type,
                             nlohmann::json content = nullptr);

  // Creates a task in project "p1" with a content group and returns the ids of both.
  std::pair<std::string, std::string> task_with_group();

  // Makes `rfc3339` the clock's time from now on.
  void set_clock(std::string_view rfc3339);

  // Has `writers` threads each replace the content of its own node of one wiki page `edits` times,
  // all at once on as many workers, and checks that the page's file then holds every node's last
  // content.
  void expect_concurrent_edits_kept(int writers, int edits);
};

}  // namespace tessel::testing
