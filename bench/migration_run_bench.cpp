// Migrating a data folder of 10,000 tasks from version 0 (all nine steps), rebuilt before each
// run. Reported: the time of one whole run and the time per task, on the real file system and, as
// the baseline, on the same file system with every sync left out; durable_over_unsynced is the
// ratio of the two, taken in the same run.
//
// And the whole run a person meets when a step fails: run_migration on a folder of 10,000 tasks at
// version 10 whose last task stops the next step, so that the run keeps its safety archive, runs
// the step, and puts the folder back from the archive. Set beside it in the same iteration: the
// same run with every sync left out (over_unsynced), and Info-ZIP doing the same work on the disk
// (zipping the folder, clearing it and unzipping the archive; over_clear_unzip). The removal of
// the replaced folder, left until the run has answered, is timed apart and kept out of all.
//
// Each timed run starts with everything written before it on the disk (a sync, untimed), so that
// the durable run's syncs never wait for what the run without syncs, the preparation or the
// removal before it left in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <shared_mutex>
#include <string>
#include <variant>

#include "support/unsynced_file_system.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/settings/store.hpp"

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
  ::sync();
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

using Clock = std::chrono::steady_clock;

// A folder of `kTasks` tasks at version 10 in the stored form, whose last task is no JSON.
void fill_failing_folder(const fs::path& data, const std::string& settings_file) {
  write(settings_file, R"({"dataVersion": 10})");
  for (int project = 0; project < 20; ++project) {
    const std::string id = "p" + std::to_string(project);
    write(data / id / "project.json", "{\"id\": \"" + id + "\", \"name\": \"Project\"}");
  }
  for (int index = 0; index < kTasks; ++index) {
    write(data / "tasks" / ("t" + std::to_string(index) + ".json"),
          "{\"id\": \"t" + std::to_string(index) + "\", \"projectId\": \"p" +
              std::to_string(index % 20) + "\", \"title\": \"Task " + std::to_string(index) +
              "\", \"priority\": \"normal\", \"position\": " + std::to_string(index * 1024) +
              ", \"createdAt\": \"2024-01-01T00:00:00Z\"}");
  }
  write(data / "tasks" / "zz.json", "{");
}

// Runs the migration of the folder through `file_system` and returns its seconds, or -1 when it
// did not end rolled back.
double rolled_back_once(const tessel::settings::Locations& locations,
                        tessel::file::FileSystem& file_system,
                        tessel::migration::backup::LeftoverRemoval& leftovers) {
  fs::remove_all(locations.default_backups_dir());
  auto clock =
      std::make_shared<tessel::clock::FixedClock>(tessel::time::at(2026, 3, 11, 9, 0, 0, 0, 0));
  const tessel::settings::Store settings(locations, file_system, clock);
  tessel::ids::SequentialIds ids;
  std::shared_mutex lock;
  const tessel::migration::Environment environment{
      .context = {.data_dir = locations.dir,
                  .settings_file = locations.settings_file,
                  .file_system = &file_system,
                  .leftovers = &leftovers},
      .settings = settings,
      .clock = *clock,
      .ids = ids,
      .migration_lock = lock};
  bool rolled_back = false;
  ::sync();
  const auto started = Clock::now();
  auto ran =
      tessel::migration::run_migration(environment, [&](const tessel::migration::RunEvent& event) {
        rolled_back |= std::holds_alternative<tessel::migration::RunEvent::RolledBack>(event.value);
      });
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  leftovers.wait();
  return ran && rolled_back ? seconds : -1;
}

void BM_RolledBackMigration(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) state.SkipWithError("mkdtemp failed");
  const fs::path root(pattern);
  const auto locations = tessel::settings::Locations::under_home((root / "home").string());
  fill_failing_folder(locations.dir, locations.settings_file);
  tessel::bench::UnsyncedFileSystem unsynced(tessel::file::posix_file_system());
  tessel::migration::backup::LeftoverRemoval leftovers(tessel::file::posix_file_system());
  const std::string zip = (root / "zip.zip").string();
  const std::string unzipped = (root / "unzipped").string();
  const std::string info_zip_command = "rm -f '" + zip + "' && cd '" + locations.dir +
                                       "' && zip -r -q -6 '" + zip + "' . && rm -rf '" + unzipped +
                                       "' && mkdir '" + unzipped + "' && unzip -q '" + zip +
                                       "' -d '" + unzipped + "'";
  double durable = 0;
  double baseline = 0;
  double info_zip = 0;
  for (auto _ : state) {
    const double without_syncs = rolled_back_once(locations, unsynced, leftovers);
    const double with_syncs =
        rolled_back_once(locations, tessel::file::posix_file_system(), leftovers);
    ::sync();
    const auto zip_started = Clock::now();
    if (std::system(info_zip_command.c_str()) != 0) state.SkipWithError("Info-ZIP failed");
    info_zip += std::chrono::duration<double>(Clock::now() - zip_started).count();
    if (with_syncs < 0 || without_syncs < 0) state.SkipWithError("the run did not roll back");
    durable += with_syncs;
    baseline += without_syncs;
    state.SetIterationTime(with_syncs);
  }
  state.counters["run_ms"] = 1000 * durable / state.iterations();
  state.counters["unsynced_ms"] = 1000 * baseline / state.iterations();
  state.counters["info_zip_ms"] = 1000 * info_zip / state.iterations();
  state.counters["over_unsynced"] = durable / baseline;
  state.counters["over_clear_unzip"] = durable / info_zip;
  double load = 0;
  state.counters["load"] = ::getloadavg(&load, 1) == 1 ? load : -1;
  fs::remove_all(root);
}
BENCHMARK(BM_RolledBackMigration)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
