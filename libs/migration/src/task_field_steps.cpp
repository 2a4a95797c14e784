// The steps that bring the keys of task files to later shapes: the start moment (version 6), the
// single project (9), the priority word (11) and deadlines of other projects (12).
#include "step_files.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/domain/owner.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/migration/steps.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::migration {
namespace {

using gocompat::json::GoAny;
using records::Record;

// Calls `change` on every task file's record in byte order; `change` returns whether to write it.
template <typename Change>
StepResult for_each_task(const Context& context, Change change) {
  TESSEL_TRY(const auto files, files_of(context, "tasks"));
  // Without a tasks folder there is nothing to convert, which counts as success.
  if (!files) return {};
  for (const std::string& file : *files) {
    TESSEL_TRY(Record record, records::read_record(*context.file_system, file));
    TESSEL_TRY(const bool changed, change(file, record));
    // Records are written one at a time, so an error on a later file leaves the earlier ones
    // already converted. A step therefore has to cope with files in its new shape when it runs
    // again.
    if (changed) TESSEL_TRY_VOID(records::write_record(*context.file_system, file, record));
  }
  return {};
}

}  // namespace

namespace task_started_at {

// Every record is written back, even one that is null, empty or already converted. An active task
// {"type": "active", "createdAt": T} becomes {"createdAt": T, "startedAt": T}, while a task of
// another type without "doneAt" only loses its "type".
StepResult task_started_at(const Context& context) {
  return for_each_task(
      context, [](const std::string&, Record& record) -> std::expected<bool, Error> {
        if (!record || record->empty()) return true;
        // Has to be read before "type" is erased below.
        const bool active = records::text(record, "type") == "active";
        // Only the presence of the keys counts here, not their values. A finished task must have
        // been started, so "doneAt" is enough whatever the type.
        const bool gets_start =
            !record->contains("startedAt") && (record->contains("doneAt") || active);
        record->erase("type");
        if (gets_start) {
          const auto created = record->find("createdAt");
          // The creation moment stands in for the unknown start; without one the key is still
          // added, as null.
          record->insert_or_assign("startedAt",
                                   created == record->end() ? GoAny::null() : created->second);
        }
        return true;
      });
}

}  // namespace task_started_at

namespace task_single_project {

// Replaces the "projectIds" key by a single "projectId". Records without the old key are not
// written, so a second run leaves converted files as they are.
StepResult task_single_project(const Context& context) {
  return for_each_task(context,
                       [](const std::string&, Record& record) -> std::expected<bool, Error> {
                         if (!record) return false;
                         const auto found = record->find("projectIds");
                         if (found == record->end()) return false;
                         // Moved out first, because the erase destroys the map's entry while the
                         // value is still needed below.
                         const GoAny removed = std::move(found->second);
                         record->erase(found);
                         // A project already set wins over the old list, which is then simply
                         // dropped; the record still has to be written for that.
                         if (!records::text(record, "projectId").empty()) return true;
                         std::string project;
                         if (const std::optional<std::string_view> single = removed.as_string()) {
                           // The old key may hold a plain string instead of a list.
                           project = *single;
                         } else if (const GoAny::Array* list = removed.as_array()) {
                           for (const GoAny& element : *list) {
                             const std::optional<std::string_view> id = element.as_string();
                             // Takes the first element that is a non-empty string: ["", 7, "p2",
                             // "p3"] gives "p2".
                             if (id && !id->empty()) {
                               project = *id;
                               break;
                             }
                           }
                         }
                         // When no usable id was found this stores an empty string, so the key
                         // exists either way.
                         record->insert_or_assign("projectId", GoAny::string(std::move(project)));
                         return true;
                       });
}

}  // namespace task_single_project

namespace task_priority {

StepResult task_priority(const Context& context) {
  return for_each_task(
      context, [](const std::string& file, Record& record) -> std::expected<bool, Error> {
        // A value that is not a valid stored word is replaced as well, not only a missing one.
        if (domain::TaskPriorityWords::valid_stored(records::text(record, "priority")))
          return false;
        // A null record has no object to put the key in, so the step stops with an error that
        // names the file.
        if (!record) return std::unexpected(records::null_record(file));
        record->insert_or_assign("priority", GoAny::string("none"));
        return true;
      });
}

}  // namespace task_priority

namespace task_deadlines_orphaned {
namespace {

// Returns whether the deadline `id` is stored, under the first folder in byte order that holds
// it, with the project `project`.
std::expected<bool, Error> deadline_of_project(const Context& context, std::string_view id,
                                               std::string_view project) {
  TESSEL_TRY(const std::vector<std::string> candidates,
             records::folders(*context.file_system, context.data_dir));
  for (const std::string& candidate : candidates) {
    // The path is <data folder>/<candidate>/deadlines/<id>.json.
    const std::string path =
        store::fs::append_name(store::fs::append_name(folder_of(context, candidate), "deadlines"),
                               std::string(id) + ".json");
    auto bytes = context.file_system->read_file(path, store::fs::kMaxRecordFileBytes);
    if (!bytes) {
      // Only a missing file moves the search on. Any other read error stops the step, as taking it
      // for a missing deadline would clear a reference that may be good.
      if (bytes.error().is_not_found()) continue;
      return std::unexpected(Error::io(path, bytes.error()));
    }
    const auto owner = gocompat::json::from_slice<std::optional<domain::Owner>>(*bytes);
    // The first file found decides. If it cannot be decoded, holds null or names another project,
    // the answer is false and later folders are not tried.
    return owner && owner->has_value() && (*owner)->project_id == project;
  }
  return false;
}

}  // namespace

StepResult task_deadlines_orphaned(const Context& context) {
  return for_each_task(context,
                       [&](const std::string&, Record& record) -> std::expected<bool, Error> {
                         const std::string_view deadline = records::text(record, "deadlineId");
                         if (deadline.empty()) return false;
                         const std::string_view project = records::text(record, "projectId");
                         bool keep = false;
                         // The id becomes part of a file name, so one that is not a single path
                         // segment is not looked up. Such an id, or a task without a project,
                         // leaves `keep` false and the deadline is cleared.
                         if (!project.empty() && gocompat::PathRule::Unix.one_segment(deadline)) {
                           TESSEL_TRY(keep, deadline_of_project(context, deadline, project));
                         }
                         if (keep) return false;
                         // The key stays, with null as its value, instead of being erased.
                         record->insert_or_assign("deadlineId", GoAny::null());
                         return true;
                       });
}

}  // namespace task_deadlines_orphaned
}  // namespace tessel::migration
