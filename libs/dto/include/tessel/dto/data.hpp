// The transfer records of the backup and migration commands: one archive of the backups folder,
// one step of a data migration, and the events a migration run streams to the page. A migration
// event is the object {"name": …, "payload": …}; the start event has no payload key at all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/dto/page_values.hpp"

namespace tessel::dto::data {

struct BackupInfoDto {
  Text filename;
  std::uint64_t size = 0;  // bytes
  Text created_at;         // already formatted by the listing; may be empty
  // Why a restore of the archive would be refused; absent (and left out) when it would not.
  std::optional<Text> unrestorable{};

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("filename", &BackupInfoDto::filename), field("size", &BackupInfoDto::size),
        field("createdAt", &BackupInfoDto::created_at),
        field("unrestorable", &BackupInfoDto::unrestorable, kOmitWhenAbsent));
  }
};

// A restore cut short that stands in the data folder: why it could not be finished (the failure
// of the last attempt, or why its journal cannot be used; may be empty), and whether its journal
// can be read, so that finishing it can be tried.
struct UnfinishedRestoreDto {
  Text problem;
  bool journal_readable = true;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("problem", &UnfinishedRestoreDto::problem),
        field("journalReadable", &UnfinishedRestoreDto::journal_readable));
  }
};

// The step of a migration run about to run.
struct ProgressDto {
  std::int32_t step_index = 0;  // from 1
  std::int32_t step_count = 0;
  std::int32_t version = 0;  // the data version the step brings the folder to
  Text description;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("stepIndex", &ProgressDto::step_index), field("stepCount", &ProgressDto::step_count),
        field("version", &ProgressDto::version), field("description", &ProgressDto::description));
  }
};

struct MigrationEventDto {
  // A run has begun.
  struct Start {};
  // The safety archive was written at `archive_path`.
  struct BackedUp {
    Text archive_path;
  };
  struct Progress {
    ProgressDto step;
  };
  // The data version reached, as the settings hold it (a folder ahead of this build reports its
  // own number, however large).
  struct Done {
    std::int64_t version = 0;
  };
  // A step failed and the data folder was restored.
  struct RolledBack {
    Text message;
  };
  // The safety archive failed, or a step and then the restore failed.
  struct Error {
    Text message;
  };
  // Nothing was done.
  struct Refused {
    Text message;
  };
  using Event = std::variant<Start, BackedUp, Progress, Done, RolledBack, Error, Refused>;

  // The event names, in the order of the kinds.
  static constexpr std::array<std::string_view, 7> kNames = {
      "migration:start",       "migration:backed-up", "migration:progress", "migration:done",
      "migration:rolled-back", "migration:error",     "migration:refused"};

  Event event;

  // Returns the event's name.
  std::string_view name() const { return kNames[event.index()]; }

  // Returns the event as the one compact JSON text of an event message.
  std::string json() const;
};

WriteResult write_value(Compact& compact, const MigrationEventDto& event);

}  // namespace tessel::dto::data

// The codec writes these through the writers declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::data::MigrationEventDto> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::data::MigrationEventDto& value) {
    return tessel::dto::data::write_value(compact, value);
  }
};
