// The costs that every store call pays: one atomic record write (two syncs), the check that an
// encoded record can be read back, listing a kind folder, reading one beneath the data folder, and
// sorting a long task list.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
        tessel::file::write_atomic(tessel::file::posix_file_system(), target, bytes));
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
    (void)tessel::file::write_atomic(tessel::file::posix_file_system(),
                                     folder + "/" + std::to_string(index * 7919) + ".json", "{}");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tessel::store::fs::record_files(tessel::file::posix_file_system(), folder));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordFiles)->Arg(100)->Arg(2000);

// What resolving paths beneath the data folder costs a store: listing a project's kind folder and
// reading each of its `range(0)` record files, through the data folder's confined file system and
// through the plain one in the same iterations; the "ratio" counter is confined time over plain.
void BM_ReadFolderBeneathAgainstPlain(benchmark::State& state) {
  const std::string root = make_temp_folder();
  const std::string folder = root + "/p1/tasks";
  std::filesystem::create_directories(folder);
  for (int index = 0; index < state.range(0); ++index) {
    (void)tessel::file::write_atomic(tessel::file::posix_file_system(),
                                     folder + "/" + std::to_string(index) + ".json",
                                     R"({"id": "a task", "title": "A title of some length"})");
  }
  const std::unique_ptr<tessel::file::FileSystem> confined =
      tessel::file::posix_file_system_beneath(root);
  const auto read_all = [&folder](tessel::file::FileSystem& file_system) {
    std::size_t total = 0;
    const auto listing = tessel::store::fs::record_files(file_system, folder);
    for (const std::string& path : **listing) {
      total += tessel::store::fs::read_file(file_system, path)->size();
    }
    return total;
  };
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{};
  Clock::duration beneath{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(read_all(tessel::file::posix_file_system()));
    const auto plain_done = Clock::now();
    benchmark::DoNotOptimize(read_all(*confined));
    beneath += Clock::now() - plain_done;
    plain += plain_done - start;
  }
  state.counters["ratio"] =
      std::chrono::duration<double>(beneath).count() / std::chrono::duration<double>(plain).count();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadFolderBeneathAgainstPlain)->Arg(200);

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
