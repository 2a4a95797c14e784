// Reading and writing speed of the codec on task records: one 1 MB document holding an array of
// records, and the same records as separate files read or written one by one, as a listing or a
// store does. Reports bytes per second and heap allocations per record (for reading, both passes
// and the scan included).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tessel/domain/task.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// The replacements stay out of line: inlined into callers, malloc() and free() next to the
// operator new and delete calls read to the compiler as mismatched pairs.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using tessel::domain::Task;
using tessel::gocompat::json::from_slice;
using tessel::gocompat::json::to_vec_indent;

// One task file in the stored form: a checklist, attributes and two content nodes.
std::string task_file(std::mt19937_64& random, int index) {
  const std::string id = "6f1c2a9e-3b4d-4e5f-8a7b-" + std::to_string(100000000000 + index);
  const std::string time = "2024-03-18T09:15:27.123456789+01:00";
  std::string out = "{\n";
  auto line = [&](const std::string& pad, const std::string& text) { out += pad + text + "\n"; };
  line("  ", "\"id\": \"" + id + "\",");
  line("  ", "\"projectId\": \"0b8e7c1d-2f3a-4b5c-9d8e-7f6a5b4c3d2e\",");
  line("  ", "\"groupId\": \"1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f\",");
  line("  ", "\"priority\": \"high\",");
  line("  ", "\"dependsOn\": [\n    \"a1\",\n    \"b2\"\n  ],");
  line("  ", "\"title\": \"Review the \\\"quarterly\\\" plan \\u2014 caf\xc3\xa9 #" +
                 std::to_string(index) + "\",");
  line("  ", "\"position\": " + std::to_string(1024 * (index + 1) + random() % 1000 / 8.0) + ",");
  line("  ", "\"checklist\": [");
  for (int item = 0; item < 3; ++item) {
    line("    ", "{");
    line("      ", "\"id\": \"c" + std::to_string(item) + "-" + id + "\",");
    line("      ", "\"text\": \"Step " + std::to_string(item) + " of the checklist\",");
    line("      ", std::string("\"done\": ") + (item % 2 ? "true" : "false"));
    line("    ", item < 2 ? "}," : "}");
  }
  line("  ", "],");
  line("  ", "\"startedAt\": \"" + time + "\",");
  line("  ", "\"attributes\": {\n    \"estimate\": 3.5,\n    \"owner\": \"Ada\"\n  },");
  line("  ", "\"nodes\": [");
  for (int node = 0; node < 2; ++node) {
    line("    ", "{");
    line("      ", "\"id\": \"n" + std::to_string(node) + "-" + id + "\",");
    line("      ", "\"type\": \"urn:hd:node:text\",");
    line("      ", "\"contextId\": \"" + id + "\",");
    line("      ", "\"contextType\": \"task\",");
    line("      ", "\"content\": {\n        \"text\": \"Some words of content\"\n      },");
    line("      ", "\"position\": " + std::to_string(node) + ",");
    line("      ", "\"createdAt\": \"" + time + "\",");
    line("      ", "\"updatedAt\": \"" + time + "\"");
    line("    ", node == 0 ? "}," : "}");
  }
  line("  ", "],");
  line("  ", "\"createdAt\": \"" + time + "\",");
  line("  ", "\"updatedAt\": \"2024-03-19T17:02:11.5+01:00\"");
  out += "}";
  return out;
}

// Task files adding up to about 1 MB.
const std::vector<std::string>& task_files() {
  static const std::vector<std::string> files = [] {
    std::mt19937_64 random(1);
    std::vector<std::string> out;
    std::size_t total = 0;
    for (int index = 0; total < 1'000'000; ++index) {
      out.push_back(task_file(random, index));
      total += out.back().size();
    }
    return out;
  }();
  return files;
}

// The same records as one 1 MB document holding an array of them.
const std::string& task_document() {
  static const std::string document = [] {
    std::string out = "[";
    for (const std::string& file : task_files()) {
      if (out.size() > 1) out += ",";
      out += file;
    }
    return out + "]";
  }();
  return document;
}

void report(benchmark::State& state, std::size_t bytes, std::size_t records,
            std::uint64_t allocations_made) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
  state.counters["allocs_per_record"] =
      static_cast<double>(allocations_made) / static_cast<double>(state.iterations() * records);
}

void BM_ReadOneDocumentOfRecords(benchmark::State& state) {
  const std::string& document = task_document();
  std::size_t records = task_files().size();
  std::uint64_t before = allocations.load();
  for (auto _ : state) {
    auto tasks = from_slice<std::vector<Task>>(document);
    if (!tasks || tasks->size() != records) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(tasks);
  }
  report(state, document.size(), records, allocations.load() - before);
}
BENCHMARK(BM_ReadOneDocumentOfRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecordFilesOneByOne(benchmark::State& state) {
  const std::vector<std::string>& files = task_files();
  std::size_t bytes = 0;
  for (const std::string& file : files) bytes += file.size();
  std::uint64_t before = allocations.load();
  for (auto _ : state) {
    for (const std::string& file : files) {
      auto task = from_slice<Task>(file);
      if (!task) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(task);
    }
  }
  report(state, bytes, files.size(), allocations.load() - before);
}
BENCHMARK(BM_ReadRecordFilesOneByOne)->Unit(benchmark::kMillisecond);

// The records of task_files(), read once.
const std::vector<Task>& tasks() {
  static const std::vector<Task> records = [] {
    std::vector<Task> out;
    for (const std::string& file : task_files()) out.push_back(from_slice<Task>(file).value());
    return out;
  }();
  return records;
}

void BM_WriteOneDocumentOfRecords(benchmark::State& state) {
  const std::vector<Task>& records = tasks();
  std::size_t bytes = 0;
  std::uint64_t before = allocations.load();
  for (auto _ : state) {
    auto text = to_vec_indent(records);
    if (!text) state.SkipWithError("write failed");
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  report(state, bytes, records.size(), allocations.load() - before);
}
BENCHMARK(BM_WriteOneDocumentOfRecords)->Unit(benchmark::kMillisecond);

void BM_WriteRecordFilesOneByOne(benchmark::State& state) {
  const std::vector<Task>& records = tasks();
  std::size_t bytes = 0;
  std::uint64_t before = allocations.load();
  for (auto _ : state) {
    bytes = 0;
    for (const Task& task : records) {
      auto text = to_vec_indent(task);
      if (!text) state.SkipWithError("write failed");
      bytes += text->size();
      benchmark::DoNotOptimize(text);
    }
  }
  report(state, bytes, records.size(), allocations.load() - before);
}
BENCHMARK(BM_WriteRecordFilesOneByOne)->Unit(benchmark::kMillisecond);

// A task whose "dependsOn" key is given once as an array of n entries and then n times more as a
// one-entry array: the checking pass examines every entry of every occurrence, position by
// position. Reading must stay linear in the size of such a file.
void BM_ReadListKeyRepeatedManyTimes(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  std::string document = "{\"dependsOn\": [";
  for (std::size_t i = 0; i < entries; ++i) document += i == 0 ? "\"a\"" : ", \"a\"";
  document += "]";
  for (std::size_t i = 0; i < entries; ++i) document += ", \"dependsOn\": [\"b\"]";
  document += "}";
  for (auto _ : state) {
    auto task = from_slice<Task>(document);
    if (!task || task->depends_on.size() != 1) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(task);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
  state.SetComplexityN(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ReadListKeyRepeatedManyTimes)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
