// The options of a restore of a version-12 archive over a version-13 folder, keeping a safety
// archive in its own backups folder, that notes the version it records instead of writing it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "tessel/clock/clock.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration::testing {

// `recorded` must outlive the options.
inline backup::RestoreOptions recording_restore(std::string backups_dir, const clock::Clock& clock,
                                                std::optional<std::int64_t>& recorded) {
  backup::RestoreOptions options;
  options.backups_dir = std::move(backups_dir);
  options.clock = &clock;
  options.safety_archive = true;
  options.safety_data_version = 13;
  options.version = 12;
  options.record_version = [&recorded](std::int64_t version) -> std::expected<void, std::string> {
    recorded = version;
    return {};
  };
  return options;
}

}  // namespace tessel::migration::testing
