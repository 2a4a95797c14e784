// Listing the task board's tasks against only reading the same files' bytes. The listing (what
// the task board asks for) reads, decodes and sorts every task file; the baseline lists the folder
// and reads each file. The "ratio" counter is the listing's time over the baseline's, both
// measured in the same iterations.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tessel/file/file_system.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/tasks.hpp"

namespace {

using tessel::domain::ChecklistItem;
using tessel::domain::Task;

// Sets how many files TaskFolder writes, the highest position board_task gives and the count the
// benchmark expects back from the listing, so the three change together.
constexpr int kTasks = 10'000;

std::string make_temp_folder() {
  // mkdtemp overwrites the six X characters in place, so pattern has to be a writable string and
  // holds the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A task as the board shows one: a title, a status, a group, a few checklist items, attributes.
Task board_task(int index) {
  Task task;
  // Adding the index to a twelve-digit base keeps the last group of the id twelve digits wide
  // without padding: index 42 ends in 100000000042.
  task.id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + index);
  // The remainder is taken before the addition, so the tasks spread over 12 project ids; the group
  // and status below repeat every 7 and 5 tasks.
  task.project_id = "0b9ee3a4-6a55-4e8c-9f57-" + std::to_string(100'000'000'000 + index % 12);
  task.group_id = "group-" + std::to_string(index % 7);
  task.status_id = "status-" + std::to_string(index % 5);
  task.priority = tessel::domain::Closed<tessel::domain::TaskPriority>("normal");
  task.title = "Review the quarterly figures and send the summary #" + std::to_string(index);
  // Positions fall as the index rises, from 10,240,000 for task 0 to 1,024 for task 9,999, so the
  // files are written in the reverse of position order.
  task.position = 1024.0 * (kTasks - index);
  for (int item = 0; item < 3; ++item) {
    task.checklist.push_back(ChecklistItem{"item-" + std::to_string(item),
                                           "Check section " + std::to_string(item), item == 0});
  }
  task.attributes["estimate"] = tessel::gocompat::json::GoAny::number(3.0);
  task.attributes["owner"] = tessel::gocompat::json::GoAny::string("alex");
  task.created_at = tessel::clock::GoTime{1'700'000'000 + index, 123'000'000, 3600};
  task.updated_at = task.created_at;
  return task;
}

// Owns the temporary folder for as long as the store over it is in use. The unique_ptr member
// makes the class non-copyable, so the folder is removed by one object only.
class TaskFolder {
 public:
  TaskFolder() : root_(make_temp_folder()) {
    tasks_ = std::make_unique<tessel::store::Tasks>(*tessel::store::Tasks::open(
        root_ + "/tasks", std::make_shared<tessel::clock::FixedClock>(tessel::clock::GoTime{}),
        std::make_shared<tessel::ids::SequentialIds>(), tessel::file::posix_file_system()));
    // The files are written straight into the folder instead of through the store, so ids and
    // times come from board_task and not from the fixed clock or the sequential ids.
    for (int index = 0; index < kTasks; ++index) {
      const Task task = board_task(index);
      (void)tessel::store::fs::write_json(tessel::file::posix_file_system(),
                                          root_ + "/tasks/" + task.id + ".json", task);
    }
  }
  ~TaskFolder() { std::filesystem::remove_all(root_); }

  const tessel::store::Tasks& tasks() const { return *tasks_; }
  std::string folder() const { return root_ + "/tasks"; }

 private:
  std::string root_;
  std::unique_ptr<tessel::store::Tasks> tasks_;
};

// The folder is built on the first call and kept until the program exits. The benchmark library
// may call a benchmark function several times to settle its iteration count, and those calls then
// share one set of files.
const TaskFolder& task_folder() {
  static const TaskFolder folder;
  return folder;
}

std::size_t read_bytes_only(const std::string& folder) {
  std::size_t total = 0;
  const auto listing = tessel::store::fs::record_files(tessel::file::posix_file_system(), folder);
  for (const std::string& path : **listing) {
    total += tessel::store::fs::read_file(tessel::file::posix_file_system(), path)->size();
  }
  return total;
}

void BM_ListAllTasksAgainstReadingTheirBytes(benchmark::State& state) {
  const TaskFolder& folder = task_folder();
  using Clock = std::chrono::steady_clock;
  Clock::duration listing{};
  Clock::duration reading{};
  for (auto _ : state) {
    // The clock is read three times, so the two intervals meet without overlapping. The size check
    // and the freeing of the listed tasks come after read_at and count towards neither.
    const auto start = Clock::now();
    auto listed = folder.tasks().list_all();
    const auto listed_at = Clock::now();
    benchmark::DoNotOptimize(read_bytes_only(folder.folder()));
    const auto read_at = Clock::now();
    if (!listed || listed->size() != kTasks) state.SkipWithError("listing failed");
    listing += listed_at - start;
    reading += read_at - listed_at;
  }
  // Turns a total into the mean per iteration: 2 s over 10 iterations gives 200 ms. In the ratio
  // the iteration count cancels out.
  const auto milliseconds = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["list_ms"] = milliseconds(listing);
  state.counters["read_ms"] = milliseconds(reading);
  state.counters["ratio"] = milliseconds(listing) / milliseconds(reading);
}
// The time the library itself reports covers both halves of an iteration, so the listing's own
// cost is in list_ms.
BENCHMARK(BM_ListAllTasksAgainstReadingTheirBytes)->Unit(benchmark::kMillisecond);

}  // namespace
