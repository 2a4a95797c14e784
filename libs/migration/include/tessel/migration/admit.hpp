// What a stored data version means for the data folder in use. The folder carries no version of
// its own: the number is "dataVersion" in the settings. Admission only reads the disk (and only
// for version 0, to tell a fresh folder from one written before versions were recorded); it never
// writes, stamps or locks.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "tessel/migration/context.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel::migration::admit {

enum class Admission {
  kFresh,    // no data yet: record the current version without running a step
  kBehind,   // older data: the pending steps must run
  kCurrent,  // nothing to do
};

// Returns the admission of `stored_version`: below 0 NegativeVersion; 0 Fresh or Behind by
// whether the folder holds a data file; 1 to 12 Behind; 13 and above Current.
[[nodiscard]] std::expected<Admission, runner::RunError> admit_store(std::int64_t stored_version,
                                                                     const Context& context);

// Returns whether `folder` (at `relative` within the data folder, "" for the data folder itself)
// holds a data file at any depth: anything that is not a folder, links included, other than the
// settings file; the top-level "_backup" folder is passed over. Folders are listed in the order
// the system gives; the first data file ends the scan.
[[nodiscard]] std::expected<bool, Error> holds_a_file_in(const Context& context,
                                                         std::string_view folder,
                                                         std::string_view relative);

}  // namespace tessel::migration::admit
