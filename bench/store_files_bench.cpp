// The costs that every store call pays: one atomic record write (two syncs), the check that an
// encoded record can be read back, listing a kind folder, and sorting a long task list.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/record_file.hpp"

namespace {

std::string make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void BM_WriteAtomic(benchmark::State& state) {
  const std::string folder = make_temp_folder();
  const std::string target = folder + "/record.json";
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tessel::store::fs::write_atomic(tessel::store::posix_file_system(), target, bytes));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteAtomic)->Arg(512)->Arg(64 * 1024);

// The check that every write_json makes of the bytes it is about to write, against encoding them;
// the "ratio" counter is the check's time over the encoding's, both measured in the same
// iterations, for a task of `range(0)` checklist items.
void BM_CheckReadableAgainstEncoding(benchmark::State& state) {
  tessel::domain::Task task;
  task.id = "00000000-0000-4000-8000-000000000001";
  task.title = "Review the quarterly figures and send the summary";
  for (int item = 0; item < state.range(0); ++item) {
    task.checklist.push_back(tessel::domain::ChecklistItem{
        "item-" + std::to_string(item), "Check section " + std::to_string(item), item % 2 == 0});
  }
  task.attributes["owner"] = tessel::gocompat::json::GoAny::string("alex");
  using Clock = std::chrono::steady_clock;
  Clock::duration encoding{};
  Clock::duration checking{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto bytes = tessel::gocompat::json::to_vec_indent(task);
    const auto encoded_at = Clock::now();
    benchmark::DoNotOptimize(tessel::store::fs::check_readable("task.json", *bytes));
    checking += Clock::now() - encoded_at;
    encoding += encoded_at - start;
  }
  state.counters["ratio"] = std::chrono::duration<double>(checking).count() /
                            std::chrono::duration<double>(encoding).count();
}
BENCHMARK(BM_CheckReadableAgainstEncoding)->Arg(3)->Arg(300);

void BM_RecordFiles(benchmark::State& state) {
  const std::string folder = make_temp_folder();
  for (int index = 0; index < state.range(0); ++index) {
    (void)tessel::store::fs::write_atomic(tessel::store::posix_file_system(),
                                          folder + "/" + std::to_string(index * 7919) + ".json",
                                          "{}");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tessel::store::fs::record_files(tessel::store::posix_file_system(), folder));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordFiles)->Arg(100)->Arg(2000);

void BM_SortTasks(benchmark::State& state) {
  std::mt19937 random(3);
  std::vector<tessel::domain::Task> tasks(static_cast<std::size_t>(state.range(0)));
  for (auto& task : tasks) {
    task.id = std::to_string(random());
    task.position = static_cast<double>(random() % 4096) * 1024;
  }
  for (auto _ : state) {
    auto copy = tasks;
    tessel::store::order::sort_tasks(copy);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SortTasks)->Arg(20)->Arg(5000);

}  // namespace
