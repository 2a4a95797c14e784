/*
 * Decides whether the data folder needs a migration and carries one out, reporting through the
 * event sender. run takes the migration lock, loads the settings and asks admit_store how the
 * folder stands; only a folder that is behind goes on to migrate. There the archive is written
 * before the first step, and then either persist records the version reached or restore puts the
 * folder back. Each path through run ends with one closing event: done, refused, rolled back or
 * error.
 */
#include "migration_api.hpp"

#include <fmt/format.h>

#include <limits>
#include <mutex>

#include "message.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/migration/admit.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel::migration_api {
namespace {

namespace backup = migration::backup;
using dto::data::MigrationEventDto;
using dto::data::ProgressDto;
using migration::admit::Admission;
using migration::runner::RunError;

// Returns the text of a run that ends with an error, after sending it as the error event.
std::expected<void, std::string> fail(const EventSender& send, std::string text) {
  // The event takes a copy of the text, since the original is moved into the result on the next
  // line.
  send(MigrationEventDto{MigrationEventDto::Error{text}});
  return std::unexpected(std::move(text));
}

void send_done(const EventSender& send, std::int64_t version) {
  send(MigrationEventDto{MigrationEventDto::Done{version}});
}

// The text of a refused run's admission failure.
std::string refusal_text(const RunError& error) {
  // Two admission failures get wording of their own here; the rest show the error's display text.
  if (const auto* negative = error.get_if<RunError::NegativeVersion>()) {
    return fmt::format(
        "Tessel can't tell which version this data is from: dataVersion in settings.json is {}, "
        "which no version of Tessel writes. Nothing was changed.",
        negative->version);
  }
  if (const auto* unreadable = error.get_if<RunError::FolderUnreadable>()) {
    return "Tessel cannot read its data folder: " + message(unreadable->cause);
  }
  return error.display();
}

// Runs the pending steps of a folder behind at `version` with the safety archive in place, and
// records the version reached or puts the folder back from the archive.
std::expected<void, std::string> migrate(state::AppState& state, const migration::Context& context,
                                         std::int64_t version, const EventSender& send) {
  // The manifest carries the version the folder has before any step runs.
  const backup::Manifest manifest = backup::manifest(state.clock()->now(), version);
  auto archive = backup::backup(context, backup::safety_backup_dir(context.data_dir), manifest,
                                *state.clock());
  // No step has run yet, so the run can end here with nothing to put back.
  if (!archive) return fail(send, message(std::move(archive).error()));
  // This copy is only for events and messages, which need valid UTF-8. The restore below uses the
  // original path, because a replaced byte would name a different file.
  const std::string archive_text = base::utf8::replace_invalid_sequences(*archive);
  send(MigrationEventDto{MigrationEventDto::BackedUp{archive_text}});

  // Turns the runner's callback into progress events. It holds `send` by reference, so it must not
  // outlive this call.
  const migration::runner::Progress progress = [&send](std::int32_t index, std::int32_t count,
                                                       std::int32_t step_version,
                                                       std::string description) {
    send(MigrationEventDto{MigrationEventDto::Progress{ProgressDto{.step_index = index,
                                                                   .step_count = count,
                                                                   .version = step_version,
                                                                   .description = description}}});
  };
  auto reached = migration::runner::run_pending(version, context, *state.ids(), progress);
  if (reached) {
    // The steps have succeeded at this point, so a failure to record the version does not restore
    // the folder; the error names the archive instead.
    if (auto recorded = persist(state, *reached); !recorded) {
      return fail(send,
                  fmt::format("{} \u2014 backup preserved at {}", recorded.error(), archive_text));
    }
    send_done(send, *reached);
    return {};
  }

  // Kept as text because both outcomes of the restore report why the step failed.
  const std::string step_failure = reached.error().display();
  // The archive was written moments ago by this run, so no limit meant for archives from
  // elsewhere may keep the folder from being put back.
  const backup::RestoreOptions own_archive{.size_limit = std::numeric_limits<std::uint64_t>::max()};
  // When the restore fails as well, the error carries both reasons and the archive's path, which
  // is what remains for recovering the data by hand.
  if (auto restored = backup::restore(context, *archive, own_archive); !restored) {
    return fail(send,
                fmt::format("migration failed ({}) and rollback failed ({}) \u2014 backup "
                            "preserved at {}",
                            step_failure, message(std::move(restored).error()), archive_text));
  }
  // persist was not reached on this path, so the settings keep the old version, in step with the
  // restored folder. The caller gets success and learns of the rollback from the event alone.
  send(MigrationEventDto{MigrationEventDto::RolledBack{fmt::format(
      "migration failed: {} \u2014 data restored from backup at {}", step_failure, archive_text)}});
  return {};
}

}  // namespace

migration::Context context_of(const state::AppState& state) {
  // The binding holds its own copy of the pair, so moving out of it leaves the state untouched.
  auto [data_dir, settings_file] = state.data();
  return migration::Context{.data_dir = std::move(data_dir),
                            .settings_file = std::move(settings_file)};
}

bool needs_migration(const state::AppState& state) {
  auto config = state.settings().load();
  // Unreadable settings answer true so that a run starts and tells the page the reason in its
  // refused event.
  if (!config) return true;
  // Defaults are applied before the version is read, as in run, so that both judge the same value.
  config->apply_defaults(state.settings().locations());
  auto admission = migration::admit::admit_store(config->data_version, context_of(state));
  // A failed admission also counts as needing a run, which then sends the refusal text.
  return !admission || *admission != Admission::kCurrent;
}

std::expected<void, std::string> persist(const state::AppState& state, std::int64_t version) {
  // Changes only the data version inside the update; the other settings pass through as they are.
  auto recorded = state.settings().update(
      [version](settings::Config& config) { config.data_version = version; });
  if (!recorded) {
    return std::unexpected("settings: failed to persist data version: " +
                           message(std::move(recorded).error()));
  }
  return {};
}

std::expected<void, std::string> run(state::AppState& state, const EventSender& send) {
  return run(state, context_of(state), send);
}

std::expected<void, std::string> run(state::AppState& state, const migration::Context& context,
                                     const EventSender& send) {
  // Taken before the settings are read, so a second run waits and then sees the version the first
  // one recorded.
  std::lock_guard migration_guard(state.migration_lock());
  send(MigrationEventDto{MigrationEventDto::Start{}});

  auto config = state.settings().load();
  // A refusal is an answer, not an error: the event carries the reason and the function returns
  // success.
  if (!config) {
    send(MigrationEventDto{MigrationEventDto::Refused{"Tessel cannot read its settings: " +
                                                      message(std::move(config).error())}});
    return {};
  }
  config->apply_defaults(state.settings().locations());
  const std::int64_t version = config->data_version;

  auto admission = migration::admit::admit_store(version, context);
  if (!admission) {
    send(MigrationEventDto{MigrationEventDto::Refused{refusal_text(admission.error())}});
    return {};
  }
  switch (*admission) {
    case Admission::kFresh:
      // A fresh folder has no steps to run, so the latest version is recorded directly, without an
      // archive.
      if (auto recorded = persist(state, migration::runner::latest_version()); !recorded) {
        return fail(send, std::move(recorded).error());
      }
      send_done(send, migration::runner::latest_version());
      return {};
    case Admission::kCurrent:
      // Nothing is written here; the done event repeats the version already in the settings.
      send_done(send, version);
      return {};
    case Admission::kBehind:
      break;
  }
  return migrate(state, context, version, send);
}

}  // namespace tessel::migration_api
