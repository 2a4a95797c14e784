// Scanning speed on record-like documents: one large indented document and one record file of
// the usual size, and decoding of string bodies.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "tessel/gocompat/json/scan.hpp"

namespace {

using tessel::gocompat::json::scan;
using tessel::gocompat::json::unquote;

// One task-like record, indented as the record files are, at the given indentation.
void append_record(std::string& out, std::mt19937_64& random, int index, const std::string& pad) {
  // Adding the index to a twelve-digit number keeps the last group of the id at twelve digits, so
  // ids have equal length in all records.
  const std::string id = "6f1c2a9e-3b4d-4e5f-8a7b-" + std::to_string(100000000000 + index);
  // Indents one level deeper than pad; deeper levels add their own spaces at the start of the
  // text.
  auto line = [&](const std::string& text) { out += pad + "  " + text + "\n"; };
  out += pad + "{\n";
  line("\"id\": \"" + id + "\",");
  line("\"projectId\": \"0b8e7c1d-2f3a-4b5c-9d8e-7f6a5b4c3d2e\",");
  line("\"deadlineId\": null,");
  line("\"title\": \"Review the \\\"quarterly\\\" plan \\u2014 caf\xc3\xa9 notes #" +
       std::to_string(index) + "\",");
  line("\"priority\": \"high\",");
  line("\"dependsOn\": [],");
  // Dividing by 7.0 usually leaves a long fraction, which std::to_string cuts to six decimals. For
  // index 7 the value lies between 8192 and about 8334.71.
  line("\"position\": " + std::to_string(1024 * (index + 1) + random() % 1000 / 7.0) + ",");
  line("\"checklist\": [");
  for (int item = 0; item < 3; ++item) {
    line("  {");
    line("    \"id\": \"c" + std::to_string(item) + "-" + id + "\",");
    line("    \"text\": \"Step " + std::to_string(item) + " of the checklist\\nwith a line\",");
    line(std::string("    \"done\": ") + (item % 2 ? "true" : "false"));
    line(item < 2 ? "  }," : "  }");
  }
  line("],");
  line("\"startedAt\": \"2024-03-18T09:15:27.123456789+01:00\",");
  line("\"doneAt\": null,");
  line("\"attributes\": {");
  line("  \"estimate\": 3.5,");
  line("  \"owner\": \"Ada\",");
  line("  \"tags\": [\"a\", \"b\", -12, 1e-7]");
  line("},");
  line("\"createdAt\": \"2024-03-18T09:15:27.123456789+01:00\",");
  line("\"updatedAt\": \"2024-03-19T17:02:11.5+01:00\"");
  // No line break follows the brace, so that the caller can put a comma directly after it.
  out += pad + "}";
}

std::string record_document(std::size_t target_size) {
  std::mt19937_64 random(1);
  std::string out = "[\n";
  // Only whole records are added, so the text ends slightly above the target size rather than
  // exactly on it.
  for (int index = 0; out.size() < target_size; ++index) {
    if (index > 0) out += ",\n";
    append_record(out, random, index, "  ");
  }
  out += "\n]\n";
  return out;
}

std::string single_record() {
  std::mt19937_64 random(2);
  std::string out;
  append_record(out, random, 7, "");
  out += "\n";
  return out;
}

void BM_ScanDocument(benchmark::State& state) {
  const std::string input = record_document(1 << 20);
  for (auto _ : state) {
    // The tree goes out of scope at the end of each round, so releasing it is part of the measured
    // time.
    auto tree = scan(input);
    if (!tree) state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_ScanDocument);

void BM_ScanRecordFile(benchmark::State& state) {
  const std::string input = single_record();
  for (auto _ : state) {
    auto tree = scan(input);
    if (!tree) state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_ScanRecordFile);

void BM_UnquoteStrings(benchmark::State& state) {
  const std::string input = single_record();
  const auto tree = scan(input);
  // These are views, not copies: input and tree have to stay alive and unchanged until the timed
  // loop is over.
  std::vector<std::string_view> bodies;
  const auto record = tree->root();
  // Walks the members of the outermost object only. Strings inside the checklist and the
  // attributes are not collected.
  for (std::size_t i = 0; i < record.size(); ++i) {
    bodies.push_back(record.member_key(i).string_body());
    // The record also holds nulls, a number, arrays and an object, so the kind is checked before a
    // string body is asked for.
    if (record.member_value(i).kind() == tessel::gocompat::json::RawKind::String) {
      bodies.push_back(record.member_value(i).string_body());
    }
  }
  std::size_t bytes = 0;
  for (const auto body : bodies) bytes += body.size();
  for (auto _ : state) {
    for (const auto body : bodies) {
      auto text = unquote(body);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_UnquoteStrings);

}  // namespace
