#include "tessel/migration/run.hpp"

#include <fmt/format.h>

#include <limits>

#include "tessel/base/utf8.hpp"
#include "tessel/migration/admit.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel::migration {
namespace {

using admit::Admission;
using runner::RunError;

// Returns the text of a run that ends with an error, after sending it as the error event.
std::expected<void, std::string> fail(const RunEventSender& send, std::string text) {
  send(RunEvent{RunEvent::Error{text}});
  return std::unexpected(std::move(text));
}

void send_done(const RunEventSender& send, std::int64_t version) {
  send(RunEvent{RunEvent::Done{version}});
}

// The text of a refused run's admission failure.
std::string refusal_text(const RunError& error) {
  if (const auto* negative = error.get_if<RunError::NegativeVersion>()) {
    return fmt::format(
        "Tessel can't tell which version this data is from: dataVersion in settings.json is {}, "
        "which no version of Tessel writes. Nothing was changed.",
        negative->version);
  }
  if (const auto* unreadable = error.get_if<RunError::FolderUnreadable>()) {
    return "Tessel cannot read its data folder: " + unreadable->cause.display();
  }
  return error.display();
}

// Runs the pending steps of a folder behind at `version` with the safety archive in place, and
// records the version reached or puts the folder back from the archive.
std::expected<void, std::string> migrate(const Environment& environment, std::int64_t version,
                                         const RunEventSender& send) {
  const Context& context = environment.context;
  const backup::Manifest manifest = backup::manifest(environment.clock.now(), version);
  auto archive = backup::backup(context, backup::safety_backup_dir(context.data_dir), manifest,
                                environment.clock);
  if (!archive) return fail(send, archive.error().display());
  const std::string archive_text = base::utf8::replace_invalid_sequences(*archive);
  send(RunEvent{RunEvent::BackedUp{archive_text}});

  const runner::Progress progress = [&send](std::int32_t index, std::int32_t count,
                                            std::int32_t step_version, std::string description) {
    send(RunEvent{RunEvent::Progress{.index = index,
                                     .count = count,
                                     .version = step_version,
                                     .description = std::move(description)}});
  };
  auto reached = runner::run_pending(version, context, environment.ids, progress);
  if (reached) {
    if (auto recorded = record_data_version(environment.settings, *reached); !recorded) {
      return fail(send,
                  fmt::format("{} \u2014 backup preserved at {}", recorded.error(), archive_text));
    }
    send_done(send, *reached);
    return {};
  }

  const std::string step_failure = reached.error().display();
  // The archive was written moments ago by this run, so no limit meant for archives from
  // elsewhere may keep the folder from being put back.
  const backup::RestoreOptions own_archive{.size_limit = std::numeric_limits<std::uint64_t>::max()};
  if (auto restored = backup::restore(context, *archive, own_archive); !restored) {
    return fail(send, fmt::format("migration failed ({}) and rollback failed ({}) \u2014 backup "
                                  "preserved at {}",
                                  step_failure, restored.error().display(), archive_text));
  }
  send(RunEvent{RunEvent::RolledBack{fmt::format(
      "migration failed: {} \u2014 data restored from backup at {}", step_failure, archive_text)}});
  return {};
}

}  // namespace

bool needs_migration(const Environment& environment) {
  auto config = environment.settings.load();
  if (!config) return true;
  config->apply_defaults(environment.settings.locations());
  auto admission = admit::admit_store(config->data_version, environment.context);
  return !admission || *admission != Admission::kCurrent;
}

std::expected<void, std::string> record_data_version(const settings::Store& settings,
                                                     std::int64_t version) {
  auto recorded =
      settings.update([version](settings::Config& config) { config.data_version = version; });
  if (!recorded) {
    return std::unexpected("settings: failed to persist data version: " +
                           recorded.error().display());
  }
  return {};
}

std::expected<void, std::string> run_migration(const Environment& environment,
                                               const RunEventSender& send) {
  std::lock_guard migration_guard(environment.migration_lock);
  send(RunEvent{RunEvent::Start{}});

  auto config = environment.settings.load();
  if (!config) {
    send(RunEvent{
        RunEvent::Refused{"Tessel cannot read its settings: " + config.error().display()}});
    return {};
  }
  config->apply_defaults(environment.settings.locations());
  const std::int64_t version = config->data_version;

  auto admission = admit::admit_store(version, environment.context);
  if (!admission) {
    send(RunEvent{RunEvent::Refused{refusal_text(admission.error())}});
    return {};
  }
  switch (*admission) {
    case Admission::kFresh:
      if (auto recorded = record_data_version(environment.settings, runner::latest_version());
          !recorded) {
        return fail(send, std::move(recorded).error());
      }
      send_done(send, runner::latest_version());
      return {};
    case Admission::kCurrent:
      send_done(send, version);
      return {};
    case Admission::kBehind:
      break;
  }
  return migrate(environment, version, send);
}

}  // namespace tessel::migration
