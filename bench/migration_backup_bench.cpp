// Backing up a data folder of 10,000 record files, beside Info-ZIP's `zip -r -q` of the same
// folder at the same deflate level (6, the default of both), measured in the same iteration; and
// restoring that backup, beside clearing a folder and running Info-ZIP's `unzip -q` on the same
// archive, and restoring with the safety archive a restore keeps first, beside `zip -r` of the
// folder followed by that unzip. Reported: the times and their ratios (ours / Info-ZIP's; below 1
// is faster), each pair measured in the same iteration, with the load average (1 minute) at the
// end of the run beside them. Each restore is also run with every sync left out, in the same
// iteration, and its time set beside that (over_unsynced: what making the restore durable costs).
// The removal of the replaced folder, which the application leaves until the restore has
// answered, is timed apart (removal_after_ms) and kept out of all of them. Each restore starts
// with everything written before it on the disk (a sync, untimed), so that the durable restore's
// syncs never wait for what the restore without syncs or the removal before it left in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/unsynced_file_system.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/restore.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double load_average() {
  double load = 0;
  return ::getloadavg(&load, 1) == 1 ? load : -1;
}

std::string make_temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A task record of the stored form, about 700 bytes, varied by `index`.
std::string task_record(int index, int project) {
  return "{\n  \"id\": \"00000000-0000-4000-8000-" + std::to_string(100000000000 + index) +
         "\",\n  \"projectId\": \"project-" + std::to_string(project) +
         "\",\n  \"priority\": \"normal\",\n  \"title\": \"Task number " + std::to_string(index) +
         " with a title of ordinary length\",\n  \"position\": " + std::to_string(index * 1024) +
         ",\n  \"checklist\": [\n    {\n      \"id\": \"c" + std::to_string(index) +
         "\",\n      \"text\": \"Check the draft\",\n      \"done\": false\n    }\n  ],\n"
         "  \"attributes\": {\n    \"estimate\": " +
         std::to_string(index % 13) +
         "\n  },\n  \"nodes\": [],\n  \"createdAt\": \"2025-06-01T10:00:00.123456789+02:00\",\n"
         "  \"updatedAt\": \"2025-06-02T11:30:00+02:00\"\n}";
}

// 10,000 files: 7,000 tasks and, in 50 project folders, 3,000 wiki pages and meeting notes.
void fill_data_folder(const fs::path& data) {
  for (int index = 0; index < 7000; ++index) {
    write(data / "tasks" / (std::to_string(index) + ".json"), task_record(index, index % 50));
  }
  for (int index = 0; index < 3000; ++index) {
    const fs::path project = data / ("project-" + std::to_string(index % 50));
    const char* kind = index % 2 == 0 ? "wiki" : "meetings";
    std::string text = "{\n  \"id\": \"page-" + std::to_string(index) +
                       "\",\n  \"title\": \"Page " + std::to_string(index) +
                       "\",\n  \"nodes\": [\n";
    for (int node = 0; node < 4; ++node) {
      text += "    {\n      \"id\": \"node-" + std::to_string(index * 4 + node) +
              "\",\n      \"type\": \"urn:hd:node:rtt:paragraph\",\n      \"content\": {\n"
              "        \"text\": \"Some paragraph text that a person wrote on page " +
              std::to_string(index) + "\"\n      }\n    }" + (node < 3 ? ",\n" : "\n");
    }
    text += "  ]\n}";
    write(project / kind / (std::to_string(index) + ".json"), text);
  }
}

void BM_BackupBesideZip(benchmark::State& state) {
  const fs::path root = make_temp_folder();
  const fs::path data = root / "data";
  fill_data_folder(data);
  const tessel::migration::Context context{data.string(), std::nullopt,
                                           &tessel::file::posix_file_system()};
  const tessel::clock::FixedClock clock(tessel::time::at(2026, 3, 11, 9, 0, 0, 0, 0));
  const auto manifest = tessel::migration::backup::manifest(clock.now(), 13);
  const std::string zip_command =
      "cd '" + data.string() + "' && zip -r -q -6 '" + (root / "zip.zip").string() + "' .";

  double backup_seconds = 0;
  double zip_seconds = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto archive =
        tessel::migration::backup::backup(context, (root / "out").string(), manifest, clock);
    const auto backed_up = Clock::now();
    if (!archive) state.SkipWithError(archive.error().display().c_str());
    fs::remove(root / "zip.zip");
    if (std::system(zip_command.c_str()) != 0) state.SkipWithError("zip failed");
    const auto zipped = Clock::now();
    const double backup_time = std::chrono::duration<double>(backed_up - started).count();
    backup_seconds += backup_time;
    zip_seconds += std::chrono::duration<double>(zipped - backed_up).count();
    state.SetIterationTime(backup_time);
  }
  state.counters["backup_ms"] = 1000 * backup_seconds / state.iterations();
  state.counters["zip_ms"] = 1000 * zip_seconds / state.iterations();
  state.counters["ratio"] = backup_seconds / zip_seconds;
  state.counters["load"] = load_average();
  state.counters["archive_bytes"] =
      static_cast<double>(fs::file_size(root / "out/backup-20260311-090000.zip"));
  state.counters["zip_bytes"] = static_cast<double>(fs::file_size(root / "zip.zip"));
  fs::remove_all(root);
}
BENCHMARK(BM_BackupBesideZip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Restores the backup of the 10,000-file folder (with a safety archive first when `with_safety`)
// beside Info-ZIP doing the same work: clearing a folder and unzipping the archive into it, after
// zipping the folder when a safety archive is kept.
void restore_beside_info_zip(benchmark::State& state, bool with_safety) {
  const fs::path root = make_temp_folder();
  const fs::path data = root / "data";
  fill_data_folder(data);
  // As in the application, the replaced folder is removed after the restore answers; its removal
  // is timed apart and finished before Info-ZIP runs.
  tessel::migration::backup::LeftoverRemoval leftovers(tessel::file::posix_file_system());
  const tessel::migration::Context context{.data_dir = data.string(),
                                           .settings_file = std::nullopt,
                                           .file_system = &tessel::file::posix_file_system(),
                                           .leftovers = &leftovers};
  tessel::bench::UnsyncedFileSystem unsynced(tessel::file::posix_file_system());
  tessel::migration::Context unsynced_context = context;
  unsynced_context.file_system = &unsynced;
  const tessel::clock::FixedClock clock(tessel::time::at(2026, 3, 11, 9, 0, 0, 0, 0));
  auto archive = tessel::migration::backup::backup(
      context, (root / "in").string(), tessel::migration::backup::manifest(clock.now(), 13), clock);
  if (!archive) {
    state.SkipWithError(archive.error().display().c_str());
    return;
  }
  tessel::migration::backup::RestoreOptions options;
  options.backups_dir = (root / "safety").string();
  options.clock = &clock;
  options.safety_archive = with_safety;
  const std::string zip_part = with_safety ? "rm -f '" + (root / "zip.zip").string() + "' && cd '" +
                                                 data.string() + "' && zip -r -q -6 '" +
                                                 (root / "zip.zip").string() + "' . && "
                                           : "";
  const std::string info_zip_command = zip_part + "rm -rf '" + (root / "unzipped").string() +
                                       "' && mkdir '" + (root / "unzipped").string() +
                                       "' && unzip -q '" + *archive + "' -d '" +
                                       (root / "unzipped").string() + "'";

  double restore_seconds = 0;
  double removal_seconds = 0;
  double info_zip_seconds = 0;
  double unsynced_seconds = 0;
  for (auto _ : state) {
    ::sync();
    const auto unsynced_started = Clock::now();
    if (!tessel::migration::backup::restore(unsynced_context, *archive, options)) {
      state.SkipWithError("the restore without syncs failed");
    }
    unsynced_seconds += std::chrono::duration<double>(Clock::now() - unsynced_started).count();
    leftovers.wait();
    ::sync();
    const auto started = Clock::now();
    auto restored = tessel::migration::backup::restore(context, *archive, options);
    const auto done = Clock::now();
    if (!restored) state.SkipWithError(restored.error().display().c_str());
    leftovers.wait();
    removal_seconds += std::chrono::duration<double>(Clock::now() - done).count();
    ::sync();
    const auto zip_started = Clock::now();
    if (std::system(info_zip_command.c_str()) != 0) state.SkipWithError("Info-ZIP failed");
    const auto unzipped = Clock::now();
    const double restore_time = std::chrono::duration<double>(done - started).count();
    restore_seconds += restore_time;
    info_zip_seconds += std::chrono::duration<double>(unzipped - zip_started).count();
    state.SetIterationTime(restore_time);
  }
  state.counters["restore_ms"] = 1000 * restore_seconds / state.iterations();
  state.counters["removal_after_ms"] = 1000 * removal_seconds / state.iterations();
  state.counters["info_zip_ms"] = 1000 * info_zip_seconds / state.iterations();
  state.counters["unsynced_ms"] = 1000 * unsynced_seconds / state.iterations();
  state.counters["over_clear_unzip"] = restore_seconds / info_zip_seconds;
  state.counters["over_unsynced"] = restore_seconds / unsynced_seconds;
  state.counters["load"] = load_average();
  fs::remove_all(root);
}

void BM_RestoreBesideUnzip(benchmark::State& state) { restore_beside_info_zip(state, false); }
BENCHMARK(BM_RestoreBesideUnzip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RestoreWithSafetyArchiveBesideZipAndUnzip(benchmark::State& state) {
  restore_beside_info_zip(state, true);
}
BENCHMARK(BM_RestoreWithSafetyArchiveBesideZipAndUnzip)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
