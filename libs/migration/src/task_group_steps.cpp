// The steps that turn free-text task groups into group records (version 7) and give every group
// one project, copying a group for each further project whose tasks use it (version 10).
#include <map>

#include "step_files.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/migration/steps.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::migration {
namespace {

using gocompat::json::GoAny;
using records::Record;

// Writes the group record {"id", "name"[, "projectId"]} as task_groups/<id>.json.
StepResult write_group(const Context& context, const std::string& id, const std::string& name,
                       const std::optional<std::string>& project) {
  GoAny::Object group;
  group.emplace("id", GoAny::string(id));
  group.emplace("name", GoAny::string(name));
  if (project) group.emplace("projectId", GoAny::string(*project));
  return records::write_record(
      *context.file_system, store::fs::append_name(folder_of(context, "task_groups"), id + ".json"),
      group);
}

// Returns the value of `key` when it is a string of at least one byte.
std::optional<std::string> non_empty_text(const Record& record, std::string_view key) {
  const std::string_view value = records::text(record, key);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

}  // namespace

namespace task_groups_backfill {

// Works in two passes over the task files. The first gives each distinct group name one id, then
// the group records are written, and the second pass replaces each task's "group" by the matching
// "groupId". Writing the groups first means that no task refers to a group whose record has not
// been written yet.
StepResult task_groups_backfill(const Context& context, ids::Ids& ids) {
  TESSEL_TRY(const auto files, files_of(context, "tasks"));
  if (!files) return {};
  std::map<std::string, std::string> ids_by_name;
  for (const std::string& file : *files) {
    TESSEL_TRY(const Record record, records::read_record(*context.file_system, file));
    // Tasks that share a name share an id: "home", "work", "home" uses two new ids. Names are
    // compared byte for byte, so "Home" would be a third group.
    if (const auto name = non_empty_text(record, "group"); name && !ids_by_name.contains(*name)) {
      ids_by_name.emplace(*name, ids.new_id());
    }
  }
  const std::string groups_folder = folder_of(context, "task_groups");
  const auto make_folder = [&]() -> StepResult {
    if (auto made = file::make_dir(*context.file_system, groups_folder); !made) {
      return std::unexpected(Error::io(groups_folder, made.error()));
    }
    return {};
  };
  // The folder is made only when there is a group to put in it.
  if (!ids_by_name.empty()) {
    TESSEL_TRY_VOID(make_folder());
    for (const auto& [name, id] : ids_by_name) {
      TESSEL_TRY_VOID(write_group(context, id, name, std::nullopt));
    }
  }
  for (const std::string& file : *files) {
    // Read again instead of being kept from the first pass, so that the write below starts from
    // the file's present content.
    TESSEL_TRY(Record record, records::read_record(*context.file_system, file));
    if (record) {
      const std::optional<std::string> name = non_empty_text(record, "group");
      // Erased even when it is empty or not a string; such a task ends up without a group.
      record->erase("group");
      if (name) {
        auto found = ids_by_name.find(*name);
        if (found == ids_by_name.end()) {
          // A name written by someone else between the two passes still gets its group.
          found = ids_by_name.emplace(*name, ids.new_id()).first;
          TESSEL_TRY_VOID(make_folder());
          TESSEL_TRY_VOID(write_group(context, found->second, *name, std::nullopt));
        }
        record->insert_or_assign("groupId", GoAny::string(found->second));
      }
    }
    // Reached for every file, including null records and tasks that had no group.
    TESSEL_TRY_VOID(records::write_record(*context.file_system, file, record));
  }
  return {};
}

}  // namespace task_groups_backfill

namespace task_groups_scope {
namespace {

// A task held in memory through the whole step. `project` and `group` keep the values first read,
// while changes go into `record`, so `group` can differ from the record's "groupId" once the group
// has been copied.
struct TaskRecord {
  Record record;
  std::string path;
  std::string project;
  std::string group;
};

// What becomes of a group that had no project: it moves to `home`, and each other project using it
// gets a copy. Without a home the group's file has been removed.
struct Plan {
  std::optional<std::string> home;
  std::map<std::string, std::string> clones;  // project -> id of its copy
};

// Returns the non-empty project with the most uses, ties to the first in byte order.
std::optional<std::string> home_of(const std::map<std::string, int>& uses) {
  std::optional<std::string> home;
  int most = 0;
  for (const auto& [project, count] : uses) {
    // The map runs in byte order and only a strictly larger count replaces the choice: {"": 5,
    // "a": 2, "b": 3, "c": 3} gives "b".
    if (!project.empty() && count > most) {
      home = project;
      most = count;
    }
  }
  return home;
}

StepResult save(const Context& context, TaskRecord& task) {
  return records::write_record(*context.file_system, task.path, task.record);
}

}  // namespace

// Counts how many tasks of each project use each group, gives groups without a project a home and
// copies, points the tasks at them, and finally checks every task against the groups then on disk.
// Group files are written before the tasks that refer to them.
StepResult task_groups_scope(const Context& context, ids::Ids& ids) {
  file::FileSystem& file_system = *context.file_system;
  TESSEL_TRY(const auto group_files, files_of(context, "task_groups"));
  if (!group_files) return {};
  TESSEL_TRY(const auto task_files, files_of(context, "tasks"));
  if (!task_files) return {};

  std::vector<TaskRecord> tasks;
  std::map<std::string, std::map<std::string, int>> uses;  // group -> project -> tasks
  for (const std::string& file : *task_files) {
    TESSEL_TRY(Record record, records::read_record(file_system, file));
    TaskRecord task{std::move(record), file, {}, {}};
    task.project = records::text(task.record, "projectId");
    task.group = records::text(task.record, "groupId");
    // Tasks without a project are counted under the empty key, which home_of skips.
    if (!task.group.empty()) ++uses[task.group][task.project];
    tasks.push_back(std::move(task));
  }

  std::map<std::string, Plan> plans;
  for (const std::string& file : *group_files) {
    TESSEL_TRY(Record group, records::read_record(file_system, file));
    // A group that has a project gets no plan; tasks of other projects that use it are dealt with
    // in the last pass.
    if (!records::text(group, "projectId").empty()) continue;
    const std::string id(records::text(group, "id"));
    const auto used = uses.find(id);
    const std::optional<std::string> home =
        used == uses.end() ? std::nullopt : home_of(used->second);
    // No task uses the group, or only tasks without a project do, so there is no project to give
    // it.
    if (!home) {
      if (auto removed = file_system.remove_file(file); !removed) {
        return std::unexpected(Error::io(file, removed.error()));
      }
      // The empty plan makes the tasks that name this group lose their "groupId" below.
      plans.insert_or_assign(id, Plan{});
      continue;
    }
    Plan plan{home, {}};
    for (const auto& [project, count] : used->second) {
      // With uses {"": 2, "p1": 3, "p2": 1} the home is "p1" and one copy is made, for "p2"; the
      // two tasks without a project get none.
      if (!project.empty() && project != *home) plan.clones.emplace(project, ids.new_id());
    }
    // The record cannot be null here: a home exists only for an id that some task names, and those
    // ids are not empty.
    group->insert_or_assign("projectId", GoAny::string(*home));
    TESSEL_TRY_VOID(records::write_record(file_system, file, group));
    const std::string name(records::text(group, "name"));
    for (const auto& [project, clone] : plan.clones) {
      TESSEL_TRY_VOID(write_group(context, clone, name, project));
    }
    plans.insert_or_assign(id, std::move(plan));
  }

  for (TaskRecord& task : tasks) {
    if (task.group.empty()) continue;
    const auto plan = plans.find(task.group);
    // The group already had a project or does not exist; both cases are left to the last pass.
    if (plan == plans.end()) continue;
    if (const auto clone = plan->second.clones.find(task.project);
        clone != plan->second.clones.end()) {
      task.record->insert_or_assign("groupId", GoAny::string(clone->second));
    } else if (plan->second.home == task.project) {
      // The original group went to this task's own project, so its "groupId" is already right.
      continue;
    } else {
      task.record->erase("groupId");
    }
    TESSEL_TRY_VOID(save(context, task));
  }

  // Listed again because the loop above may have removed groups and added copies.
  TESSEL_TRY(const auto final_groups, files_of(context, "task_groups"));
  if (!final_groups) return {};
  struct Group {
    std::string project;
    std::string name;
  };
  std::map<std::string, Group> by_id;
  std::map<std::pair<std::string, std::string>, std::string> by_project_and_name;
  for (const std::string& file : *final_groups) {
    TESSEL_TRY(const Record group, records::read_record(file_system, file));
    const std::string id(records::text(group, "id"));
    Group entry{std::string(records::text(group, "projectId")),
                std::string(records::text(group, "name"))};
    // When several groups share project and name, the smallest id in byte order stands for them:
    // "b7" and then "a2" leaves "a2", whatever the order of the files.
    auto [held, inserted] = by_project_and_name.try_emplace({entry.project, entry.name}, id);
    if (!inserted && id < held->second) held->second = id;
    by_id.insert_or_assign(id, std::move(entry));
  }

  for (TaskRecord& task : tasks) {
    // Taken from the record, not from `task.group`, which still holds the id from before the
    // copies were assigned.
    const std::string_view group_id = records::text(task.record, "groupId");
    if (group_id.empty()) continue;
    const auto group = by_id.find(std::string(group_id));
    if (group != by_id.end() && group->second.project == task.project) continue;
    // The group belongs to another project, so a group of the same name in the task's project is
    // looked for. An id that matches no group gives no name to search by, and the task loses its
    // "groupId".
    const auto same_name = group == by_id.end()
                               ? by_project_and_name.end()
                               : by_project_and_name.find({task.project, group->second.name});
    if (same_name != by_project_and_name.end()) {
      task.record->insert_or_assign("groupId", GoAny::string(same_name->second));
    } else {
      task.record->erase("groupId");
    }
    TESSEL_TRY_VOID(save(context, task));
  }
  return {};
}

}  // namespace task_groups_scope
}  // namespace tessel::migration
