// Migrating a data folder of 10,000 tasks from version 0 (all nine steps), rebuilt before each
// run. Reported: the time of one whole run and the time per task, on the real file system and, as
// the baseline, on the same file system with every sync left out; durable_over_unsynced is the
// ratio of the two, taken in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/unsynced_file_system.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/migration/runner.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kTasks = 10000;

void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Tasks in the oldest form: a type, a list of projects, a free-text group, no priority and no
// position; 20 projects with a deadline each.
void fill_oldest_folder(const fs::path& data) {
  for (int project = 0; project < 20; ++project) {
    const std::string id = "p" + std::to_string(project);
    write(data / id / "project.json", "{\"id\": \"" + id + "\"}");
    write(data / id / "deadlines" / "d.json", "{\"id\": \"d\", \"projectId\": \"" + id + "\"}");
  }
  for (int index = 0; index < kTasks; ++index) {
    const std::string project = "p" + std::to_string(index % 20);
    write(data / "tasks" / (std::to_string(index) + ".json"),
          "{\"id\": \"t" + std::to_string(index) + "\", \"type\": \"" +
              (index % 3 == 0 ? "active" : "daily") + "\", \"projectIds\": [\"" + project +
              "\"], \"group\": \"Group " + std::to_string(index % 7) +
              "\", \"deadlineId\": \"d\", \"title\": \"Task " + std::to_string(index) +
              "\", \"createdAt\": \"2024-01-01T00:00:00Z\"}");
  }
}

// Returns the seconds of one migration of a fresh folder under `data` through `file_system`.
double migrate_once(const fs::path& data, tessel::file::FileSystem& file_system) {
  fs::remove_all(data);
  fill_oldest_folder(data);
  const tessel::migration::Context context{data.string(), std::nullopt, &file_system};
  tessel::ids::SequentialIds ids;
  const auto started = std::chrono::steady_clock::now();
  auto reached = tessel::migration::runner::run_pending(0, context, ids, {});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return reached && *reached == 13 ? seconds : -1;
}

void BM_MigrateFromVersionZero(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) state.SkipWithError("mkdtemp failed");
  const fs::path data = fs::path(pattern) / "data";
  tessel::bench::UnsyncedFileSystem unsynced(tessel::file::posix_file_system());
  double durable = 0;
  double baseline = 0;
  for (auto _ : state) {
    state.PauseTiming();
    baseline = migrate_once(data, unsynced);
    state.ResumeTiming();
    durable = migrate_once(data, tessel::file::posix_file_system());
    if (durable < 0 || baseline < 0) state.SkipWithError("the migration failed");
  }
  state.counters["us_per_task"] = durable * 1e6 / kTasks;
  state.counters["unsynced_us_per_task"] = baseline * 1e6 / kTasks;
  state.counters["durable_over_unsynced"] = durable / baseline;
  fs::remove_all(pattern);
}
BENCHMARK(BM_MigrateFromVersionZero)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
