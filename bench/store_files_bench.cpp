// The costs that every store call pays: one atomic record write (two syncs), listing a kind
// folder, and sorting a long task list.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"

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
