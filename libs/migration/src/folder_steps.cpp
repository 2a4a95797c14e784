// The steps that change where files live rather than what they hold: reminders gathered into one
// folder (version 5) and derived activity records deleted (version 8).
#include <algorithm>
#include <array>
#include <iostream>

#include "step_files.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/migration/steps.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::migration {
namespace reminders_flat {
namespace {

// Whether the two entries are regular files with the same bytes.
bool same_file_content(file::FileSystem& file_system, const std::string& a, const std::string& b) {
  // Links are not followed, so a symbolic link never counts as a regular file, even when it points
  // to equal content. Files of different sizes are told apart without reading them.
  const auto status_a = file_system.status(a, file::Links::kDoNotFollow);
  const auto status_b = file_system.status(b, file::Links::kDoNotFollow);
  if (!status_a || !status_b || status_a->type != file::FileType::kRegular ||
      status_b->type != file::FileType::kRegular || status_a->size != status_b->size) {
    return false;
  }
  const auto content_a = file_system.read_file(a, store::fs::kMaxRecordFileBytes);
  const auto content_b = file_system.read_file(b, store::fs::kMaxRecordFileBytes);
  // A failed read counts as different, so the caller keeps the source instead of deleting it.
  return content_a && content_b && *content_a == *content_b;
}

// Moves one reminder into the top-level folder unless a reminder of its name is there already.
StepResult move_reminder(file::FileSystem& file_system, const std::string& from,
                         const std::string& to) {
  const auto existing = file_system.status(to, file::Links::kDoNotFollow);
  // Only a not-found error shows that the name is free. Any other one ends the step before the
  // rename, while the state of the target is unknown.
  if (!existing && !existing.error().is_not_found()) {
    return std::unexpected(Error::io(to, existing.error()));
  }
  if (existing) {
    if (same_file_content(file_system, from, to)) {
      // The target already holds these bytes, so the source is a spare copy. One that has vanished
      // meanwhile counts as removed.
      if (auto removed = file_system.remove_file(from);
          !removed && !removed.error().is_not_found()) {
        return std::unexpected(Error::io(from, removed.error()));
      }
      return {};
    }
    std::cerr << "migration: " << store::display_path(from)
              << " stays where it is: " << store::display_path(to)
              << " already holds a different reminder\n";
    return {};
  }
  if (auto moved = file_system.rename(from, to); !moved) {
    return std::unexpected(Error::io(from, moved.error()));
  }
  return {};
}

}  // namespace

// Projects are handled one after another, and the first to bring a name gets it. If "a" and "b"
// both hold "x.json", the one listed first is moved; the other is deleted when its bytes are equal
// and otherwise stays, with a message but no error. After a failure, files already moved stay
// moved, and a new run goes on with those still in the project folders.
StepResult reminders_flat(const Context& context) {
  file::FileSystem& file_system = *context.file_system;
  const std::string target = folder_of(context, "reminders");
  if (auto made = file::make_dir(file_system, target); !made) {
    return std::unexpected(Error::io(target, made.error()));
  }
  TESSEL_TRY(const std::vector<std::string> projects,
             records::folders(file_system, context.data_dir));
  for (const std::string& project : projects) {
    // "reminders" is the target itself; without this skip the loop would look for a "reminders"
    // folder nested inside it.
    if (project == "tasks" || project == "reminders") continue;
    const std::string source = store::fs::append_name(folder_of(context, project), "reminders");
    auto entries = store::fs::read_dir(file_system, source);
    if (!entries) {
      // A project need not have reminders, so a missing folder is passed over while other errors
      // end the step.
      if (entries.error().is_not_found()) continue;
      return std::unexpected(Error::io(source, entries.error()));
    }
    for (const store::fs::Entry& entry : *entries) {
      if (entry.is_dir) continue;
      TESSEL_TRY_VOID(move_reminder(file_system, store::fs::append_name(source, entry.name),
                                    store::fs::append_name(target, entry.name)));
    }
  }
  return {};
}

}  // namespace reminders_flat

namespace activity_prune {

// Deletes one file at a time with no undo: after a failure the earlier deletions stand, and a new
// run continues with the files that are left.
StepResult activity_prune(const Context& context) {
  static constexpr std::array<std::string_view, 4> kDerived = {
      "task-started", "task-completed", "topic-created", "topic-thread-created"};
  TESSEL_TRY(const auto files, files_of(context, "activity"));
  if (!files) return {};
  for (const std::string& file : *files) {
    TESSEL_TRY(const records::Record record, records::read_record(*context.file_system, file));
    // A file that yields no record is kept, since its kind cannot be checked.
    if (!record) continue;
    // The kind must match a listed one exactly; records of other kinds stay.
    if (std::find(kDerived.begin(), kDerived.end(), records::text(record, "kind")) ==
        kDerived.end()) {
      continue;
    }
    if (auto removed = context.file_system->remove_file(file);
        !removed && !removed.error().is_not_found()) {
      return std::unexpected(Error::io(file, removed.error()));
    }
  }
  return {};
}

}  // namespace activity_prune
}  // namespace tessel::migration
