// Number text speed: float64 formatting and parsing, and integer parsing, per value.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tessel/gocompat/json/number.hpp"

namespace {

using namespace tessel::gocompat::json;

// Values as the record files hold them: positions, small decimals and arbitrary doubles.
std::vector<double> sample_values() {
  // The fixed seed makes the formatting and parsing benchmarks work on the same 4096 values, 1024
  // of each kind below.
  std::mt19937_64 random(3);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 4) {
      case 0:
        values.push_back(1024.0 * static_cast<double>(random() % 1000));
        break;
      case 1:
        values.push_back(static_cast<double>(random() % 100000) / 100.0);
        break;
      case 2:
        // Shifting by 11 leaves 53 bits, which a double holds exactly. Scaling by 2^-40 then gives
        // values below 2^13 = 8192 with up to 40 binary digits after the point.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -40));
        break;
      default: {
        // Any 64-bit pattern can come up, so infinities and NaN, which JSON cannot express, are
        // drawn again.
        double value = std::bit_cast<double>(random());
        while (!std::isfinite(value)) value = std::bit_cast<double>(random());
        values.push_back(value);
      }
    }
  }
  return values;
}

void BM_FormatFloat(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  std::string out;
  for (auto _ : state) {
    for (const double value : values) {
      // clear() leaves the string's capacity in place, so later values are appended without
      // growing the buffer again.
      out.clear();
      benchmark::DoNotOptimize(append_float(out, value));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatFloat);

void BM_ParseFloat(benchmark::State& state) {
  std::vector<std::string> texts;
  // Formatting happens before the timed loop, and the parser reads numbers in the form the library
  // itself writes.
  for (const double value : sample_values()) texts.push_back(*format_float(value));
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(parse_float(text, kTargetFloat64));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ParseFloat);

void BM_ParseInt(benchmark::State& state) {
  std::mt19937_64 random(4);
  std::vector<std::string> texts;
  for (int i = 0; i < 4096; ++i) {
    // The arithmetic shift by 0 to 59 varies the length and keeps the sign: a shift of 59 leaves a
    // value from -16 to 15, a shift of 0 the full 64-bit range.
    texts.push_back(std::to_string(static_cast<std::int64_t>(random()) >> (random() % 60)));
  }
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(parse_int(text, kTargetInt));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ParseInt);

}  // namespace
