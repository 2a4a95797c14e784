// Saving a 50 MB upload (hash, write and sync of the content, metadata) against `sha256sum` of
// the same bytes from the page cache, measured in the same run. Prints both speeds and their
// ratio: a ratio near 1 means saving costs little more than hashing the file.
// Also the start's removal of released attachments over a reference file crafted with 50,000
// emptied lists that name no attachment, against the same removal over a plain reference file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tessel/attachments/filestore.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"

// posix_spawnp takes the child's environment as an explicit argument; passing this pointer gives
// the child the same environment as this process.
extern char** environ;

namespace {

// Decimal megabytes, to match the division by 1e6 in BM_Save50MB. The size is a multiple of 8, so
// random_bytes fills it to the last byte.
constexpr std::size_t kSize = 50'000'000;

std::string make_temp_folder() {
  // mkdtemp replaces the six X characters in place, so after the call this same string holds the
  // path of the new folder. An empty string reports that none was made.
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string random_bytes(std::size_t size) {
  std::mt19937_64 random(7);
  std::string bytes(size, '\0');
  // Writes whole 8-byte words only. A size that is not a multiple of 8 keeps zeros at its end: for
  // 20 bytes, words go to offsets 0 and 8, and bytes 16 to 19 stay zero. The fixed seed gives the
  // same content in each run.
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

// Runs `sha256sum path` with its output thrown away; returns whether it succeeded.
bool run_sha256sum(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The redirection is carried out in the child, so the benchmark's own standard output is left
  // alone.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"sha256sum", path.c_str(), nullptr};
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, "sha256sum", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number directly rather than setting errno; 0 means that a child
  // exists and has to be waited for.
  if (spawned != 0) return false;
  int status = 0;
  // A wait interrupted by a signal returns -1 and is repeated, so status is read only once the
  // child has been reaped.
  while (::waitpid(child, &status, 0) < 0) {
  }
  // An exit code exists only for a child that ended by itself, so WIFEXITED is asked before
  // WEXITSTATUS; death by a signal counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Save50MB(benchmark::State& state) {
  const std::string folder = make_temp_folder();
  const std::string content = random_bytes(kSize);
  const std::string input = folder + "/input.bin";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before sha256sum opens it.
  std::ofstream(input, std::ios::binary) << content;
  auto store = tessel::attachments::FileStore::open(
      folder + "/data", std::make_shared<tessel::clock::SystemClock>(),
      std::make_shared<tessel::ids::RandomIds>(), tessel::file::posix_file_system());
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  double save_seconds = 0;
  double hash_seconds = 0;
  int project = 0;
  for (auto _ : state) {
    // This time covers starting the sha256sum process and waiting for it, as well as the hashing.
    const auto hash_start = std::chrono::steady_clock::now();
    if (!run_sha256sum(input)) state.SkipWithError("sha256sum failed");
    hash_seconds += seconds_since(hash_start);

    // A new project per round means that each save goes into a folder with no earlier attachments.
    const std::string project_id = "p" + std::to_string(project++);
    // Attachments are filed only in a project's folder.
    std::filesystem::create_directories(folder + "/data/" + project_id);
    std::ofstream(folder + "/data/" + project_id + "/project.json") << "{}";
    const auto save_start = std::chrono::steady_clock::now();
    auto saved = (*store)->save(project_id, "upload.bin", "application/octet-stream", content);
    // Read before the result is checked, so that building an error text would not count as saving
    // time.
    const double elapsed = seconds_since(save_start);
    if (!saved) state.SkipWithError(saved.error().display().c_str());
    save_seconds += elapsed;
    state.SetIterationTime(elapsed);
    // Done after the clock is read. It keeps the disk from collecting one 50 MB upload per round.
    std::filesystem::remove_all(folder + "/data/" + project_id);
  }
  const double megabytes =
      static_cast<double>(kSize) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["save_MB/s"] = megabytes / save_seconds;
  state.counters["sha256sum_MB/s"] = megabytes / hash_seconds;
  // Dividing the times the other way round gives the ratio of the speeds: 0.20 s of hashing
  // against 0.25 s of saving gives 0.8, so saving ran at 80% of the hashing speed.
  state.counters["save/sha256sum"] = hash_seconds / save_seconds;
  std::filesystem::remove_all(folder);
}
// Manual time makes the reported time that of the save alone, as given to SetIterationTime;
// hashing and folder work stay out of it.
BENCHMARK(BM_Save50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kAttachments = 300;
constexpr int kEmptiedLists = 50'000;

// Writes the project's reference file: every attachment referenced once, then `emptied` lists
// naming no attachment.
void write_refs(const std::string& path, const std::vector<std::string>& attachment_ids,
                int emptied) {
  std::string text = "{";
  for (const std::string& id : attachment_ids) {
    // The text starts as a lone brace, so a length above 1 means that an entry is already there
    // and a comma is due.
    if (text.size() > 1) text += ',';
    text += "\"" + id + "\":[{\"attachmentId\":\"" + id +
            "\",\"contextType\":\"wiki\",\"contextId\":\"w1\"}]";
  }
  // Each emptied list brings its own leading comma, which is valid JSON only after at least one
  // attachment entry. Callers asking for emptied lists must therefore pass a non-empty
  // attachment_ids.
  for (int i = 0; i < emptied; ++i) text += ",\"gone-" + std::to_string(i) + "\":[]";
  text += "}";
  std::ofstream(path, std::ios::binary) << text;
}

// Times one start's removal of released attachments; returns the seconds it took.
double time_remove_released(const std::string& folder) {
  // Each call opens a new store, as a start does, and the clock starts only after the opening. The
  // return value -1 marks a failure, which a real duration cannot be.
  auto store = tessel::attachments::FileStore::open(
      folder, std::make_shared<tessel::clock::SystemClock>(),
      std::make_shared<tessel::ids::RandomIds>(), tessel::file::posix_file_system());
  if (!store) return -1;
  const auto start = std::chrono::steady_clock::now();
  const auto failures = (*store)->remove_released();
  const double elapsed = seconds_since(start);
  return failures.empty() ? elapsed : -1;
}

void BM_StartOverCraftedReferences(benchmark::State& state) {
  const std::string folder = make_temp_folder();
  const std::string data = folder + "/data";
  std::filesystem::create_directories(data + "/p");
  std::ofstream(data + "/p/project.json") << "{}";
  std::vector<std::string> attachment_ids;
  {
    // This store lives only in the inner block, so it is gone before the reference file is
    // rewritten and the timed stores are opened on the same folder.
    auto store = tessel::attachments::FileStore::open(
        data, std::make_shared<tessel::clock::SystemClock>(),
        std::make_shared<tessel::ids::RandomIds>(), tessel::file::posix_file_system());
    if (!store) {
      state.SkipWithError("cannot open the store");
      return;
    }
    for (int i = 0; i < kAttachments; ++i) {
      auto saved = (*store)->save("p", "f" + std::to_string(i) + ".png", "image/png",
                                  "bytes " + std::to_string(i));
      if (!saved) {
        state.SkipWithError(saved.error().display().c_str());
        return;
      }
      attachment_ids.push_back(saved->id);
    }
  }
  const std::string refs = data + "/p/attachments/refs.json";
  double plain_seconds = 0;
  double crafted_seconds = 0;
  for (auto _ : state) {
    write_refs(refs, attachment_ids, 0);
    plain_seconds += time_remove_released(data);
    // Replaces the plain file. Both versions reference the same 300 attachments, so the two
    // timings differ by the 50,000 emptied lists.
    write_refs(refs, attachment_ids, kEmptiedLists);
    const double crafted = time_remove_released(data);
    if (crafted < 0) state.SkipWithError("the removal failed");
    crafted_seconds += crafted;
    state.SetIterationTime(crafted);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain_seconds / runs * 1e3;
  state.counters["crafted_ms"] = crafted_seconds / runs * 1e3;
  // Both sums cover the same number of rounds, so they divide directly without going through the
  // averages.
  state.counters["crafted/plain"] = crafted_seconds / plain_seconds;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartOverCraftedReferences)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
