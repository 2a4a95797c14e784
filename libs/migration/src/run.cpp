#include "tessel/migration/run.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/admit.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/folder_gate.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration {
namespace {

using admit::Admission;
using runner::RunError;

// Returns the error a run ends with, after sending its text as the error event.
std::expected<void, CatalogueError> fail(const RunEventSender& send, CatalogueError error) {
  send(RunEvent{RunEvent::Error{error.display()}});
  return std::unexpected(std::move(error));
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

// The largest mark of a migration read: it holds one path.
constexpr std::size_t kLargestMark = 64 * 1024;

std::string mark_path(const Context& context) {
  return store::fs::append_name(context.data_dir, kMigrationMark);
}

// The mark as it is read: the safety archive it names, and that archive's fingerprint as the run
// wrote it (none in the mark of earlier versions, which named the archive alone).
struct Mark {
  std::string archive;
  std::optional<std::string> fingerprint;
};

// Whether `text` is a fingerprint: a size in decimal, a space and eight hexadecimal digits.
bool is_fingerprint(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == 0 || space == std::string_view::npos || text.size() != space + 9) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    if (i < space ? !digit : i > space && !digit && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

Mark read_mark(std::string text) {
  const std::size_t line = text.rfind('\n');
  if (line != std::string::npos && is_fingerprint(std::string_view(text).substr(line + 1))) {
    return Mark{text.substr(0, line), text.substr(line + 1)};
  }
  return Mark{std::move(text), std::nullopt};
}

// Returns the fingerprint of the archive at `archive`: its size and the CRC-32 of its bytes.
std::expected<std::string, Error> fingerprint_of(file::FileSystem& file_system,
                                                 const std::string& archive) {
  auto folder = file_system.open_folder(file::parent_folder(archive), file::Links::kFollow);
  if (!folder) return std::unexpected(Error::io(archive, folder.error()));
  auto file = (*folder)->open_file(gocompat::filepath::base(archive));
  if (!file) return std::unexpected(Error::io(archive, file.error()));
  std::string buffer(std::size_t{1} << 20, '\0');
  uLong crc = ::crc32(0, nullptr, 0);
  std::uint64_t offset = 0;
  while (true) {
    auto got = (*file)->read_at(offset, buffer);
    if (!got) return std::unexpected(Error::io(archive, got.error()));
    if (*got == 0) break;
    crc = ::crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.data()), *got);
    offset += *got;
  }
  return fmt::format("{} {:08x}", offset, crc);
}

// Returns whether the folder `folder` is the backups folder.
bool is_backups_folder(file::FileSystem& file_system, std::string_view folder,
                       std::string_view backups_dir) {
  if (gocompat::filepath::clean(folder) == gocompat::filepath::clean(backups_dir)) return true;
  auto one = file_system.canonical_path(folder);
  auto other = file_system.canonical_path(backups_dir);
  return one && other && *one == *other;
}

// Refuses an archive that the mark's own run cannot have written: one outside the backups folder,
// one not named as a migration's safety archive, or one whose bytes differ from those the run
// wrote. A mark that names any other archive (a stale one, or one copied from elsewhere) must not
// replace the folder.
std::expected<void, Error> check_own_archive(const Context& context, const Mark& mark,
                                             std::string_view backups_dir) {
  file::FileSystem& file_system = *context.file_system;
  const std::string_view name = gocompat::filepath::base(mark.archive);
  if (!is_backups_folder(file_system, file::parent_folder(mark.archive), backups_dir)) {
    return std::unexpected(Error::invalid(
        mark.archive, fmt::format("the cut run kept its safety archive in the backups folder {}, "
                                  "and this archive lies elsewhere",
                                  store::display_path(backups_dir))));
  }
  if (!name.starts_with(fmt::format("{}-", backup::kBeforeMigrationPrefix)) ||
      !name.ends_with(".zip")) {
    return std::unexpected(
        Error::invalid(mark.archive, "it is not the safety archive of a migration"));
  }
  if (!mark.fingerprint) return {};
  TESSEL_TRY(const std::string fingerprint, fingerprint_of(file_system, mark.archive));
  if (fingerprint != *mark.fingerprint) {
    return std::unexpected(
        Error::invalid(mark.archive, "it is not the safety archive as the cut run wrote it"));
  }
  return {};
}

// The mark of a migration under way, in the data folder: written, naming the safety archive and
// its fingerprint, before the first step changes the folder, and removed once the run has ended
// (recorded or rolled back), so that a run killed part way is found by the next one. A restore
// moves it out with the rest of the folder it replaces, so a backup restored over a cut run ends
// it too.
std::expected<void, Error> mark_migration(const Context& context, const std::string& archive) {
  if (auto made = file::make_dir(*context.file_system, context.data_dir); !made) {
    return std::unexpected(Error::io(context.data_dir, made.error()));
  }
  TESSEL_TRY(const std::string fingerprint, fingerprint_of(*context.file_system, archive));
  if (auto written = file::write_atomic(*context.file_system, mark_path(context),
                                        archive + "\n" + fingerprint);
      !written) {
    return std::unexpected(Error::io(written.error().path, written.error().source));
  }
  return {};
}

std::expected<void, Error> unmark_migration(const Context& context) {
  file::FileSystem& file_system = *context.file_system;
  const std::string mark = mark_path(context);
  if (auto removed = file_system.remove_file(mark); !removed) {
    if (removed.error().is_not_found()) return {};
    return std::unexpected(Error::io(mark, removed.error()));
  }
  if (auto synced = file_system.sync_folder(context.data_dir); !synced) {
    return std::unexpected(Error::io(context.data_dir, synced.error()));
  }
  return {};
}

// Puts the folder back from the safety archive of a migration that was cut short, so that no
// step is applied twice; nothing when no migration was under way. Only the archive the cut run
// wrote is taken, and the folder as it stands is kept in an archive of its own first.
std::expected<void, CatalogueError> undo_cut_migration(const Environment& environment,
                                                       const settings::Config& config) {
  const Context& context = environment.context;
  // What a run killed while writing its mark left: no mark, and of no use now.
  (void)context.file_system->remove_file(
      store::fs::append_name(context.data_dir, kMigrationMarkTemporary));
  auto text = context.file_system->read_file(mark_path(context), kLargestMark);
  if (!text) {
    if (text.error().is_not_found() || text.error().code() == ENOTDIR) return {};
    return std::unexpected(CatalogueError::migration(Error::io(mark_path(context), text.error())));
  }
  const Mark mark = read_mark(std::move(*text));
  const std::string& archive = mark.archive;
  fmt::print(stderr,
             "migration: an earlier run was cut short; putting the data folder back from {}\n",
             base::utf8::replace_invalid_sequences(archive));
  // The version the folder had when the archive was made is recorded with it: the run may have
  // recorded the version it reached before it was cut short.
  const auto cannot = [&](CatalogueError why) {
    return std::unexpected(std::move(why).cut_short(archive));
  };
  if (auto own = check_own_archive(context, mark, config.backups_dir); !own) {
    return cannot(CatalogueError::migration(std::move(own).error()));
  }
  auto manifest = backup::read_manifest(*context.file_system, archive);
  if (!manifest) return cannot(CatalogueError::migration(std::move(manifest).error()));
  const std::optional<std::int64_t> version =
      *manifest ? backup::manifest_version(**manifest) : std::nullopt;
  if (!version) return cannot(CatalogueError(CatalogueError::NoSafetyVersion{}));
  const backup::RestoreOptions own_archive{.backups_dir = config.backups_dir,
                                           .clock = &environment.clock,
                                           .safety_archive = true,
                                           .safety_data_version = config.data_version,
                                           .version = version,
                                           .record_version = version_recorder(environment.settings),
                                           .size_limit = std::numeric_limits<std::uint64_t>::max()};
  auto restored = backup::restore(context, archive, own_archive);
  if (!restored) return cannot(CatalogueError::migration(std::move(restored).error()));
  if (restored->safety_archive) {
    fmt::print(stderr, "migration: the data folder as it stood is kept in {}\n",
               base::utf8::replace_invalid_sequences(*restored->safety_archive));
  }
  if (restored->kept_aside) {
    fmt::print(stderr, "migration: what no archive holds was moved to {}\n",
               base::utf8::replace_invalid_sequences(*restored->kept_aside));
  }
  if (auto recorded = record_data_version(environment.settings, *version); !recorded) {
    return cannot(std::move(recorded).error());
  }
  if (auto finished = backup::finish_restore(context); !finished) {
    return cannot(CatalogueError::migration(std::move(finished).error()));
  }
  if (auto unmarked = unmark_migration(context); !unmarked) {
    return std::unexpected(CatalogueError::migration(std::move(unmarked).error()));
  }
  return {};
}

// Runs the pending steps of a folder behind at `version` with the safety archive in place, and
// records the version reached or puts the folder back from the archive.
std::expected<void, CatalogueError> migrate(const Environment& environment, std::int64_t version,
                                            const std::string& backups_dir,
                                            const RunEventSender& send) {
  const Context& context = environment.context;
  const backup::Manifest manifest = backup::manifest(environment.clock.now(), version);
  auto archive = backup::backup(context, backups_dir, manifest, environment.clock,
                                backup::kBeforeMigrationPrefix);
  if (!archive) return fail(send, CatalogueError::migration(std::move(archive).error()));
  const std::string archive_text = base::utf8::replace_invalid_sequences(*archive);
  send(RunEvent{RunEvent::BackedUp{archive_text}});
  if (auto marked = mark_migration(context, *archive); !marked) {
    return fail(send, CatalogueError::migration(std::move(marked).error()).preserved_at(*archive));
  }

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
      return fail(send, std::move(recorded).error().preserved_at(*archive));
    }
    if (auto unmarked = unmark_migration(context); !unmarked) {
      return fail(send,
                  CatalogueError::migration(std::move(unmarked).error()).preserved_at(*archive));
    }
    send_done(send, *reached);
    return {};
  }

  const std::string step_failure = reached.error().display();
  // The archive was written moments ago by this run, so no limit meant for archives from
  // elsewhere may keep the folder from being put back.
  const backup::RestoreOptions own_archive{.backups_dir = backups_dir,
                                           .clock = &environment.clock,
                                           .size_limit = std::numeric_limits<std::uint64_t>::max()};
  auto restored = backup::restore(context, *archive, own_archive);
  if (!restored) {
    return fail(send, CatalogueError(CatalogueError::RollbackFailed{std::move(reached).error(),
                                                                    std::move(restored).error()})
                          .preserved_at(*archive));
  }
  if (auto unmarked = unmark_migration(context); !unmarked) {
    return fail(send,
                CatalogueError::migration(std::move(unmarked).error()).preserved_at(*archive));
  }
  std::string text = fmt::format("migration failed: {} \u2014 data restored from backup at {}",
                                 step_failure, archive_text);
  if (restored->kept_aside) {
    text += fmt::format("; what no backup holds was moved to {}",
                        base::utf8::replace_invalid_sequences(*restored->kept_aside));
  }
  send(RunEvent{RunEvent::RolledBack{std::move(text)}});
  return {};
}

}  // namespace

bool needs_migration(const Environment& environment) {
  // A run cut short must be run again, whatever version it recorded.
  if (environment.context.file_system->status(mark_path(environment.context),
                                              file::Links::kDoNotFollow)) {
    return true;
  }
  auto config = environment.settings.load();
  if (!config) return true;
  config->apply_defaults(environment.settings.locations());
  auto admission = admit::admit_store(config->data_version, environment.context);
  return !admission || *admission != Admission::kCurrent;
}

std::expected<void, CatalogueError> record_data_version(const settings::Store& settings,
                                                        std::int64_t version) {
  auto recorded =
      settings.update([version](settings::Config& config) { config.data_version = version; });
  if (!recorded) {
    return std::unexpected(
        CatalogueError(CatalogueError::VersionNotRecorded{std::move(recorded).error()}));
  }
  return {};
}

backup::VersionRecorder version_recorder(const settings::Store& settings) {
  return [&settings](std::int64_t version) -> std::expected<void, std::string> {
    if (auto recorded = record_data_version(settings, version); !recorded) {
      return std::unexpected(recorded.error().display());
    }
    return {};
  };
}

std::expected<void, CatalogueError> run_migration(const Environment& environment,
                                                  const RunEventSender& send) {
  const FolderReplacement migration_guard(environment.migration_lock, environment.before_release);
  send(RunEvent{RunEvent::Start{}});

  auto config = environment.settings.load();
  if (!config) {
    send(RunEvent{
        RunEvent::Refused{"Tessel cannot read its settings: " + config.error().display()}});
    return {};
  }
  config->apply_defaults(environment.settings.locations());
  // A restore cut short is finished (or rolled back) before the folder is judged.
  if (auto recovered =
          backup::recover_interrupted(environment.context, version_recorder(environment.settings));
      !recovered) {
    return fail(send, CatalogueError::migration(std::move(recovered).error()));
  }
  if (auto undone = undo_cut_migration(environment, *config); !undone) {
    return fail(send, std::move(undone).error());
  }
  if (auto reread = environment.settings.load()) {
    config = std::move(reread);
    config->apply_defaults(environment.settings.locations());
  }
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
  return migrate(environment, version, config->backups_dir, send);
}

}  // namespace tessel::migration
