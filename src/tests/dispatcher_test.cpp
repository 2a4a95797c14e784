/*
 * Tests the lookup of commands by name and the way a request travels from dispatch to a task
 * runner and back as an answer. Requests carry a recording responder that owns a promise, and the
 * test reads the answer from the matching future. The runner decides what is observed: a held
 * runner keeps tasks unstarted to show what dispatch alone does, while a worker pool runs them on
 * real threads. Further tests pass failing bodies to run_body directly, to check that an exception
 * becomes a rejection.
 */
#include "command_registry/dispatcher.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_registry/table.hpp"
#include "support/command_harness.hpp"

namespace tessel {
namespace {

using testing::call;
using testing::InlineRunner;
using testing::rejected;

// Returns the command names of the stored descriptions (one line each, up to the first blank
// line, the name before its "("), in the order the table registers them.
std::vector<std::string> stored_command_names() {
  std::ifstream file(std::filesystem::path(TESSEL_APP_TEST_DATA) / "command_descriptions.txt",
                     std::ios::binary);
  std::vector<std::string> names;
  // Stops at the first blank line or at the end of the file. A file that cannot be opened yields
  // no names, which the caller asserts against.
  for (std::string line; std::getline(file, line) && !line.empty();) {
    // "get_info() -> ..." gives "get_info". A line without "(" is kept whole, since find then
    // returns npos.
    names.push_back(line.substr(0, line.find('(')));
  }
  return names;
}

TEST(CommandTable, HoldsTheStoredCommandsOnceInOrderWithinTheNameLengths) {
  const auto table = command_registry::command_table();
  const std::vector<std::string> stored = stored_command_names();
  ASSERT_FALSE(stored.empty()) << "the stored descriptions are missing";
  std::vector<std::string> registered;
  std::set<std::string_view> names;
  for (const auto& entry : table) {
    registered.emplace_back(entry.name);
    // The second member of insert's result is false for a name already in the set, which is how a
    // duplicate row is caught.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_GE(entry.name.size(), command_registry::kShortestName) << entry.name;
    EXPECT_LE(entry.name.size(), command_registry::kLongestName) << entry.name;
    EXPECT_EQ(entry.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos);
    // Compares addresses, not contents: find_command has to return the very row of the table, so
    // command_table must give access to shared rows and not to a fresh copy.
    EXPECT_EQ(command_registry::find_command(entry.name), &entry) << entry.name;
  }
  // Comparing the vectors checks order and completeness together; the set above could show
  // neither.
  EXPECT_EQ(registered, stored);
}

TEST(CommandTable, FindsOnlyExactNames) {
  for (const char* name : {"get_info", "open_url", "save_topic_description_nodes"}) {
    EXPECT_NE(command_registry::find_command(name), nullptr) << name;
  }
  // Near misses: one letter short, other case, a space at either end, one character too many, and
  // "get_infp", which has the right length but a wrong last letter. "list_project" is a prefix of
  // the real list_projects.
  for (const char* name : {"", "get_inf", "GET_INFO", "Get_info", "get_info ", " get_info",
                           "save_topic_description_nodes_", "get_infp", "list_project"}) {
    EXPECT_EQ(command_registry::find_command(name), nullptr) << name;
  }
}

TEST(Dispatcher, RejectsAnUnknownNameWithItsText) {
  InlineRunner runner;
  for (const char* name :
       {"get_inf", "save_topic_description_nodess", "GET_INFO", "get_info ", "no_such_command"}) {
    // The name is repeated in the text exactly as it was sent, so "get_info " keeps its trailing
    // space before "not found".
    EXPECT_EQ(call(runner, {}, name, nlohmann::json::object()),
              rejected(std::string("Command ") + name + " not found"));
  }
}

// A runner that keeps its tasks, to show that dispatch hands the body over and returns.
class HeldRunner final : public TaskRunner {
 public:
  // Tasks are moved in and run only when a test calls them, on the test's own thread.
  void spawn(std::move_only_function<void()> task) override { tasks.push_back(std::move(task)); }
  std::vector<std::move_only_function<void()>> tasks;
};

TEST(Dispatcher, StartsTheBodyAsATaskAndReturnsWithoutWaiting) {
  HeldRunner runner;
  std::promise<testing::Answer> promise;
  std::future<testing::Answer> answer = promise.get_future();
  // The empty argument object lacks url, so the body ends in a predictable rejection before it has
  // a URL to open.
  CommandRequest request("open_url", nlohmann::json::object(),
                         std::make_unique<testing::RecordingResponder>(std::move(promise)), {});
  EXPECT_TRUE(command_registry::dispatch(request, runner));
  ASSERT_EQ(runner.tasks.size(), 1u);
  // A zero wait only polls. Timeout means that nobody has answered and also that the promise still
  // exists, since a destroyed promise would make the future ready with an error.
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Runs the body here and now, so the get below finds its answer.
  runner.tasks.front()();
  EXPECT_EQ(answer.get(), rejected("invalid args `url` for command `open_url`: command open_url "
                                   "missing required key url"));
}

TEST(Dispatcher, LeavesAnUnknownRequestUnansweredForTheShell) {
  HeldRunner runner;
  std::promise<testing::Answer> promise;
  CommandRequest request("unknown_command", nlohmann::json::object(),
                         std::make_unique<testing::RecordingResponder>(std::move(promise)), {});
  EXPECT_FALSE(command_registry::dispatch(request, runner));
  EXPECT_TRUE(runner.tasks.empty());
  // An unknown name must leave the request usable, because the caller still has to answer it after
  // dispatch returns false.
  EXPECT_TRUE(request.open());
}

TEST(Dispatcher, StartsOnlyTheCommandThatWaitsOnARemoteHostOnTheNetworkWorkers) {
  HeldRunner shared;
  HeldRunner network;
  std::vector<std::string> on_network;
  for (const auto& entry : command_registry::command_table()) {
    std::promise<testing::Answer> promise;
    CommandRequest request(std::string(entry.name), nlohmann::json::object(),
                           std::make_unique<testing::RecordingResponder>(std::move(promise)), {});
    // Comparing the queue length before and after one dispatch tells which runner got this
    // command; the held tasks are never run, so no real work starts.
    const std::size_t before = network.tasks.size();
    // The first runner of the pair takes ordinary commands, the second those that wait on the
    // network.
    ASSERT_TRUE(command_registry::dispatch(request, {shared, network}));
    if (network.tasks.size() > before) on_network.emplace_back(entry.name);
  }
  EXPECT_EQ(on_network, std::vector<std::string>{"fetch_link_preview"});
  // Each dispatch succeeded and one task went to the network runner, so the rest of the table must
  // be here: n commands give n - 1 tasks.
  EXPECT_EQ(shared.tasks.size(), command_registry::command_table().size() - 1);
}

// Bodies that fail the ways a command's work can: out of memory, with an exception of the standard
// library, with a value that is no exception at all, and after answering.
using Keys = std::span<const std::string_view>;
void runs_out_of_memory(Keys, CommandRequest) { throw std::bad_alloc(); }
void fails_a_check(Keys, CommandRequest) { throw std::out_of_range("vector::_M_range_check"); }
// An int has no what(), so it needs a handler of its own and gets the fixed text "an unknown
// exception".
void throws_a_number(Keys, CommandRequest) { throw 7; }
// The answer given before the throw has to stand; the later exception must not replace it with a
// rejection.
void answers_then_throws(Keys, CommandRequest request) {
  request.resolve("[]");
  throw std::runtime_error("after the answer");
}

TEST(Dispatcher, AnswersABodyThatThrowsWithARejectionAndTheWorkerGoesOn) {
  struct Case {
    command_registry::CommandBody body;
    testing::Answer expected;
  };
  const Case cases[] = {
      {runs_out_of_memory, rejected("command list_tasks failed: std::bad_alloc")},
      {fails_a_check, rejected("command list_tasks failed: vector::_M_range_check")},
      {throws_a_number, rejected("command list_tasks failed: an unknown exception")},
      {answers_then_throws, testing::resolved("[]")},
  };
  // A single worker makes the cases depend on each other: if one exception ended the thread, the
  // next case would have nobody to answer it.
  WorkerPool pool(1);
  for (const Case& test : cases) {
    std::promise<testing::Answer> promise;
    std::future<testing::Answer> answer = promise.get_future();
    // Mutable because the promise is moved out of the closure into the responder. The body is
    // copied in, so the task keeps no reference to the loop variable.
    pool.spawn([body = test.body, promise = std::move(promise)]() mutable {
      // A hand-made entry joins a real name to a failing body; the name matters only as part of
      // the rejection text.
      command_registry::CommandEntry command;
      command.name = "list_tasks";
      command.body = body;
      command_registry::run_body(
          command,
          CommandRequest("list_tasks", nlohmann::json::object(),
                         std::make_unique<testing::RecordingResponder>(std::move(promise)), {}));
    });
    // Blocks until the worker has answered, so the cases run strictly one after another.
    EXPECT_EQ(answer.get(), test.expected);
  }
}

TEST(Dispatcher, RunsCommandsOnTheWorkerPool) {
  WorkerPool pool(4);
  // Each call's answer is compared before the next call starts, so this repeats the trip through
  // the pool 32 times and does not load the four workers at once.
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(call(pool, {}, "open_url", nlohmann::json::object()),
              rejected("invalid args `url` for command `open_url`: command open_url missing "
                       "required key url"));
  }
}

}  // namespace
}  // namespace tessel
