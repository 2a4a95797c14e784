// Commands made while the background fill of held records runs, through the dispatcher, over a real
// data folder reached through the faulting file system (which counts every read): a command goes
// first, the fill starting no step while one is in progress; neither reads a file the other has
// read; and the command answers as it does once the fill is over.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/data_state.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/held_folders.hpp"

namespace tessel {
namespace {

using file::testing::FaultyFileSystem;
using file::testing::Step;

constexpr int kTasks = 600;
constexpr int kPages = 40;

class HeldFillCommandsTest : public testing::DataStateTest {
 protected:
  HeldFillCommandsTest() {
    write_settings(R"({"dataVersion": 13})");
    write("p1/project.json", R"({"id": "p1", "name": "Launch"})");
    for (int made = 0; made < kTasks; ++made) {
      write(fmt::format("tasks/t{:03}.json", made),
            fmt::format(
                R"({{"id": "t{:03}", "title": "Task {}", "projectId": "p1", "position": {}}})",
                made, made, 1024 * (kTasks - made)));
    }
    for (int made = 0; made < kPages; ++made) {
      write(
          fmt::format("p1/wiki/w{:02}.json", made),
          fmt::format(R"({{"id": "w{:02}", "projectId": "p1", "title": "Page {}"}})", made, made));
    }
    // Only files that have settled are held.
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(2 * store::HeldFolders::kSettledNanoseconds));
    state_.reset();
    auto counted = std::make_unique<FaultyFileSystem>(*beneath_);
    files_ = counted.get();
    auto opened = state::AppState::open(
        settings::Store(locations_, file::posix_file_system(), clock_), data_dir_,
        std::move(counted), clock_, std::make_shared<ids::SequentialIds>());
    EXPECT_TRUE(opened.has_value()) << opened.error();
    if (opened) state_ = std::move(*opened);
  }

  // The state goes first: its fill reads through `beneath_`.
  ~HeldFillCommandsTest() override { state_.reset(); }

  // How many times a task file was read.
  [[nodiscard]] std::size_t task_reads() const {
    std::size_t reads = 0;
    for (const auto& made : files_->calls()) {
      if (made.step == Step::kReadFile && made.path.find("/tasks/t") != std::string::npos) ++reads;
    }
    return reads;
  }

  std::unique_ptr<file::FileSystem> beneath_ = file::posix_file_system_beneath(data_dir_);
  FaultyFileSystem* files_ = nullptr;
};

TEST_F(HeldFillCommandsTest, ACommandMadeMidFillIsAnsweredWithoutEitherReadingAFileTwice) {
  ASSERT_NE(state_, nullptr);
  state_->start_filling_held_records();
  // The fill is under way in the task folder: it has listed every file and held a first batch.
  while (state_->stores()->held_count() == 0) std::this_thread::yield();

  const testing::Answer during = call("list_tasks");
  ASSERT_TRUE(during.resolved) << during.text;
  EXPECT_EQ(nlohmann::json::parse(during.text).size(), static_cast<std::size_t>(kTasks));
  state_->held_records_fill().wait();
  EXPECT_EQ(state_->stores()->held_count(), static_cast<std::size_t>(kTasks + kPages));
  // The command read what the fill had not; the fill went on past what the command read, but for
  // the one step it was taking when the command came.
  EXPECT_GE(task_reads(), static_cast<std::size_t>(kTasks));
  EXPECT_LE(task_reads(), kTasks + store::kFillBatch);
  EXPECT_EQ(call("list_tasks"), during);
}

TEST_F(HeldFillCommandsTest, TheFillStartsNoStepWhileACommandIsInProgress) {
  ASSERT_NE(state_, nullptr);
  {
    // A command that came first: the fill waits for it from its first step.
    const auto in_progress = state_->commands_first().take_turn();
    state_->start_filling_held_records();
    const testing::Answer listed = call("list_tasks");
    ASSERT_TRUE(listed.resolved) << listed.text;
    EXPECT_EQ(nlohmann::json::parse(listed.text).size(), static_cast<std::size_t>(kTasks));
    // What the command read is held; nothing the fill would have read is.
    EXPECT_EQ(state_->stores()->held_count(), static_cast<std::size_t>(kTasks));
  }
  state_->held_records_fill().wait();
  EXPECT_EQ(state_->stores()->held_count(), static_cast<std::size_t>(kTasks + kPages));
  EXPECT_EQ(task_reads(), static_cast<std::size_t>(kTasks));
}

TEST_F(HeldFillCommandsTest, TheFillWaitingForACommandStopsWhenTheStateGoes) {
  ASSERT_NE(state_, nullptr);
  const auto in_progress = state_->commands_first().take_turn();
  state_->start_filling_held_records();
  state_->held_records_fill().stop();
  EXPECT_EQ(state_->stores()->held_count(), 0u);
}

}  // namespace
}  // namespace tessel
