// A restore while eight threads keep creating tasks through the commands: afterwards the folder
// holds every file of the archive as the archive has it, no task created before the restore
// began, and every task created after it ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/data_state.hpp"

namespace tessel {
namespace {

using Moment = std::chrono::steady_clock::time_point;
using testing::resolved;

// One task a writer created, with clock readings from just before the call and just after its
// answer. The creation lies between the two, so a task can be placed surely before or surely after
// the restore.
struct Made {
  std::string id;
  Moment asked;
  Moment answered;
};

class RestoreUnderEdits : public testing::DataStateTest {
 protected:
  RestoreUnderEdits() {
    write_settings(R"({"dataVersion": 13})");
    write("p1/project.json", R"({"id": "p1", "name": "One"})");
    write("tasks/t1.json", R"({"id": "t1"})");
  }
};

TEST_F(RestoreUnderEdits, EightWritersLoseNothingOfTheArchiveAndNoEditMadeAfter) {
  const testing::Answer made = call("create_backup");
  ASSERT_TRUE(made.resolved) << made.text;
  const std::string archive = nlohmann::json::parse(made.text).get<std::string>();
  const auto archived = data_files();

  std::atomic<bool> stop = false;
  std::atomic<int> made_count = 0;
  // One list for each writer, all in place before a thread starts, so the writers share no list
  // and need no lock; the lists are read only after the joins.
  std::vector<std::vector<Made>> made_by(8);
  std::vector<std::thread> writers;
  for (std::size_t writer = 0; writer < made_by.size(); ++writer) {
    writers.emplace_back([&, writer] {
      while (!stop) {
        const Moment asked = std::chrono::steady_clock::now();
        const testing::Answer answer =
            call("create_task", R"({"projectId": "p1", "title": "Edit", "startNow": false})");
        const Moment answered = std::chrono::steady_clock::now();
        if (!answer.resolved) continue;
        made_by[writer].push_back(
            Made{nlohmann::json::parse(answer.text).at("id").get<std::string>(), asked, answered});
        ++made_count;
      }
    });
  }
  // The restore begins once the writers are at work.
  for (int waited = 0; made_count < 8 && waited < 1000; ++waited) {
    // Up to 1000 waits of 10 ms, about 10 seconds; the 8 tasks waited for are a total, not one
    // from each writer.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const Moment restore_asked = std::chrono::steady_clock::now();
  const testing::Answer restored =
      call("restore_backup", nlohmann::json{{"filename", archive}}.dump());
  const Moment restore_answered = std::chrono::steady_clock::now();
  // Gives the writers time to make tasks that begin after the restore's answer; without them the
  // last expectation fails.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  // The joins come before the assertion below, because a failed assertion returns at once and
  // destroying a thread still joinable ends the program.
  for (std::thread& writer : writers) writer.join();
  ASSERT_EQ(restored, resolved("null"));

  auto files = data_files();
  for (const auto& [name, content] : archived) EXPECT_EQ(files[name], content) << name;
  int before = 0;
  int after = 0;
  for (const auto& made_one : made_by) {
    for (const Made& task : made_one) {
      // Erasing both tells whether the task's file was there and strikes it off, so that only
      // unexplained files remain.
      const bool kept = files.erase("tasks/" + task.id + ".json") == 1;
      // A task whose call overlaps the restore fits neither branch: it may have landed on either
      // side, so both outcomes are accepted.
      if (task.answered < restore_asked) {
        EXPECT_FALSE(kept) << task.id << " was made before the restore";
        ++before;
      } else if (task.asked > restore_answered) {
        EXPECT_TRUE(kept) << task.id << " was made after the restore";
        ++after;
      }
    }
  }
  for (const auto& [name, content] : archived) files.erase(name);
  // With the archive's files and the recorded tasks struck off, a file still here is one that
  // neither the backup nor an answered command explains.
  EXPECT_TRUE(files.empty()) << files.begin()->first;
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

}  // namespace
}  // namespace tessel
