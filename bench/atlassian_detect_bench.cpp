// Link recognition on pasted text: the Confluence page form scanned over a long space key that
// never reaches "/pages/", the worst the patterns meet. The counter per_byte_ratio is the time
// per byte on a 1 MiB text divided by that on a 64 KiB text in the same run: near 1 means the
// time grows linearly with the text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tessel/atlassian/link.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::string pasted_text(std::size_t size) {
  std::string text = "https://acme.atlassian.net/wiki/spaces/";
  text.resize(size, 'x');
  return text;
}

double seconds_to_detect(const std::string& text) {
  const Clock::time_point start = Clock::now();
  benchmark::DoNotOptimize(tessel::atlassian::detect(text));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DetectPastedText(benchmark::State& state) {
  const std::string baseline = pasted_text(64 * 1024);
  const std::string large = pasted_text(1024 * 1024);
  double baseline_seconds = 0;
  double large_seconds = 0;
  for (auto _ : state) {
    baseline_seconds += seconds_to_detect(baseline);
    large_seconds += seconds_to_detect(large);
  }
  state.counters["per_byte_ratio"] = (large_seconds / static_cast<double>(large.size())) /
                                     (baseline_seconds / static_cast<double>(baseline.size()));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(baseline.size() + large.size()));
}
BENCHMARK(BM_DetectPastedText);

}  // namespace
