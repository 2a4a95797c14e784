/*
 * Converts stored tasks, groups, statuses, deadlines, reminders and standups into transfer
 * records, and can also write a stored task as JSON without converting it. The conversions take
 * their argument by value and move its texts out. The direct way starts at write_value for
 * HeldTaskDto and runs through write_record_as and its member helpers to write_as, which picks the
 * form for one value and calls back into the others for nested records and lists. Compile-time
 * checks hold the stored and transfer field lists to the same keys and rules.
 */
#include "tessel/dto/tasks.hpp"

#include <concepts>
#include <cstddef>
#include <tuple>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/record_writer.hpp"

namespace tessel::dto::tasks {
namespace {

// Writing a stored value in the form of the transfer value that its conversion makes of it,
// without making it. A stored record and its transfer record declare the same keys with the same
// writing rules (checked when compiled); each member is written in the form of the transfer
// record's member: a text as a Text, a number as a Float, free-form values as a FreeFormMap, a
// node list as a NodeDtoList, a record as its transfer record, any other value as it is.

template <typename T>
inline constexpr bool kIsList = false;
// Matches std::vector itself and not a class built on it, which is why NodeDtoList has its own
// branch in write_as.
template <typename T>
inline constexpr bool kIsList<std::vector<T>> = true;

// Declared ahead because the list and member writers call it for their values, and it calls them
// in turn.
template <typename Transfer, typename Stored>
WriteResult write_as(Compact& compact, const Stored& value);

template <typename Transfer, typename Items>
WriteResult write_each_as(Compact& compact, const Items& items) {
  gocompat::json::Seq array = compact.write_seq();
  for (const auto& item : items) {
    TESSEL_TRY_VOID(
        array.element_with([&](Compact& element) { return write_as<Transfer>(element, item); }));
  }
  return array.end();
}

template <typename Transfer, typename Stored, std::size_t I>
WriteResult write_member_as(gocompat::json::Struct& object, const Stored& record) {
  using gocompat::json::WriteRule;
  static constexpr auto kFields = Transfer::json_fields();
  static constexpr auto kStoredFields = Stored::json_fields();
  static constexpr auto kSpec = std::get<I>(kFields.fields);
  static constexpr auto kStoredSpec = std::get<I>(kStoredFields.fields);
  static_assert(kSpec.rule == kStoredSpec.rule, "a stored member is written by its own rule");
  // The value is read through the stored record's member pointer, while the key and the form come
  // from the transfer record.
  const auto& value = record.*(kStoredSpec.member);
  if constexpr (kSpec.rule == WriteRule::kOmitWhenAbsent) {
    // The key is left out altogether here; an absent value under a rule that omits nothing reaches
    // write_as, which writes null.
    if (!value.has_value()) return {};
  } else if constexpr (kSpec.rule == WriteRule::kOmitWhenEmpty) {
    if (gocompat::json::is_empty_member(value)) return {};
  }
  using Member = typename decltype(kSpec)::MemberType;
  return object.field_with(kSpec.key,
                           [&](Compact& member) { return write_as<Member>(member, value); });
}

template <typename Transfer, typename Stored, std::size_t... I>
WriteResult write_members_as(gocompat::json::Struct& object, const Stored& record,
                             std::index_sequence<I...>) {
  // A new result counts as success, so a record without members succeeds. The fold below goes from
  // left to right, which keeps the keys in declared order.
  WriteResult result;
  // Stops at the first member that fails.
  (void)((result = write_member_as<Transfer, Stored, I>(object, record), result.has_value()) &&
         ...);
  return result;
}

template <typename Transfer, typename Stored>
WriteResult write_record_as(Compact& compact, const Stored& record) {
  static_assert(Transfer::json_fields().keys == Stored::json_fields().keys,
                "a stored record is written under its own keys, in its own order");
  constexpr std::size_t kCount = decltype(Transfer::json_fields())::kCount;
  gocompat::json::Struct object = compact.write_struct();
  TESSEL_TRY_VOID(write_members_as<Transfer>(object, record, std::make_index_sequence<kCount>()));
  return object.end();
}

template <typename Transfer, typename Stored>
WriteResult write_as(Compact& compact, const Stored& value) {
  // Values that have the same type on both sides go to the writer's own code. An optional is
  // unwrapped next, so the later branches choose by the type inside it.
  if constexpr (std::same_as<Transfer, Stored>) {
    return compact.write(value);
  } else if constexpr (gocompat::json::kIsOptional<Transfer>) {
    if (!value.has_value()) {
      compact.write_null();
      return {};
    }
    return write_as<typename Transfer::value_type>(compact, *value);
  } else if constexpr (std::same_as<Transfer, Text>) {
    if constexpr (gocompat::json::StoredAsText<Stored>) {
      append_page_string(compact.output(), value.text());
    } else {
      append_page_string(compact.output(), value);
    }
    return {};
  } else if constexpr (std::same_as<Transfer, Float>) {
    return write_value(compact, Float{value});
  } else if constexpr (std::same_as<Transfer, FreeFormMap>) {
    return write_free_form(compact, value);
  } else if constexpr (std::same_as<Transfer, content::NodeDtoList>) {
    // Going through std::optional writes an empty node entry as null. For a present one, its
    // children member is again a NodeDtoList and returns to this branch.
    return write_each_as<std::optional<content::NodeDto>>(compact, value);
  } else if constexpr (kIsList<Transfer>) {
    return write_each_as<typename Transfer::value_type>(compact, value);
  } else {
    // What remains is taken for a record, so a transfer type without json_fields() fails to
    // compile here.
    return write_record_as<Transfer>(compact, value);
  }
}

}  // namespace

ChecklistItemDto ChecklistItemDto::from(domain::ChecklistItem item) {
  return {std::move(item.id), std::move(item.text), item.done};
}

TaskDto TaskDto::from(domain::Task task) {
  TaskDto converted;
  converted.id = std::move(task.id);
  converted.project_id = std::move(task.project_id);
  converted.deadline_id = std::move(task.deadline_id);
  converted.node_id = std::move(task.node_id);
  converted.context_id = std::move(task.context_id);
  converted.context_type = std::move(task.context_type);
  converted.group_id = std::move(task.group_id);
  converted.status_id = std::move(task.status_id);
  converted.priority = std::move(task.priority.text());
  // The element types differ, so the list is rebuilt item by item and not moved as a whole.
  converted.depends_on = texts(std::move(task.depends_on));
  converted.title = std::move(task.title);
  converted.position = {task.position};
  converted.checklist = from_each<ChecklistItemDto>(std::move(task.checklist));
  converted.started_at = task.started_at;
  converted.done_at = task.done_at;
  converted.attributes = std::move(task.attributes);
  converted.nodes = content::nodes(std::move(task.nodes));
  converted.created_at = task.created_at;
  converted.updated_at = task.updated_at;
  return converted;
}

WriteResult write_value(Compact& compact, const HeldTaskDto& held) {
  // `held.task` must not be null. The output has TaskDto's keys and forms, though no TaskDto is
  // built.
  return write_record_as<TaskDto>(compact, *held.task);
}

TaskGroupDto TaskGroupDto::from(domain::TaskGroup group) {
  // The values go by position, so two texts in the wrong order would still compile and swap their
  // fields.
  return {std::move(group.id), std::move(group.project_id), std::move(group.name)};
}

StatusDto StatusDto::from(domain::Status status) {
  return {std::move(status.id), std::move(status.name)};
}

DeadlineDto DeadlineDto::from(domain::Deadline deadline) {
  return {std::move(deadline.id), std::move(deadline.project_id),  std::move(deadline.name),
          deadline.date,          std::move(deadline.description), deadline.done,
          deadline.created_at};
}

ReminderDto ReminderDto::from(domain::Reminder reminder) {
  ReminderDto converted;
  converted.id = std::move(reminder.id);
  converted.project_id = std::move(reminder.project_id);
  converted.node_id = std::move(reminder.node_id);
  converted.context_id = std::move(reminder.context_id);
  // The test guards the access to text(); without a stored context type the member keeps its
  // initial value.
  if (reminder.context_type) converted.context_type = std::move(reminder.context_type->text());
  converted.message = std::move(reminder.message);
  converted.trigger_at = reminder.trigger_at;
  converted.dismissed = reminder.dismissed;
  converted.created_at = reminder.created_at;
  return converted;
}

StandupDto StandupDto::from(domain::Standup standup) {
  StandupDto converted;
  converted.id = std::move(standup.id);
  converted.project_id = std::move(standup.project_id);
  converted.day = std::move(standup.day.text());
  converted.nodes = content::nodes(std::move(standup.nodes));
  converted.created_at = standup.created_at;
  converted.updated_at = standup.updated_at;
  return converted;
}

}  // namespace tessel::dto::tasks
