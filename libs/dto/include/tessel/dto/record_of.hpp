// Which described transfer record a C++ transfer type is: `record_of<T>` names the record of each
// type that crosses the command channel as a record, so that a command's description can be
// derived from the types of its operation.
#pragma once

#include <optional>

#include "tessel/dto/attachments.hpp"
#include "tessel/dto/backlinks.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/content_inputs.hpp"
#include "tessel/dto/data.hpp"
#include "tessel/dto/descriptions.hpp"
#include "tessel/dto/link_preview.hpp"
#include "tessel/dto/nodes.hpp"
#include "tessel/dto/settings.hpp"
#include "tessel/dto/tasks.hpp"
#include "tessel/dto/topics.hpp"

namespace tessel::dto {

// The described record of transfer type T; none for a type that is not one.
template <typename T>
inline constexpr std::optional<Record> record_of = std::nullopt;

// The match is on the exact type: `LinkPreviewDto` gives a record, while `const LinkPreviewDto`, a
// reference to it or a `std::vector` of it falls back to the primary template and gives
// `std::nullopt`. Code that starts from a wrapped type has to strip it to the bare record type
// first. `inline` is repeated on each specialization because an explicit specialization does not
// take it from the primary template, and this header may be included in several translation units.
template <>
inline constexpr std::optional<Record> record_of<atlassian::LinkPreviewDto> = Record::LinkPreview;
template <>
inline constexpr std::optional<Record> record_of<tasks::TaskDto> = Record::Task;
// Shares `Record::Task` with `TaskDto`, because a held task is written exactly as the `TaskDto`
// made from it. Two types therefore lead to one record, so a record value alone does not tell
// which C++ type it came from.
template <>
inline constexpr std::optional<Record> record_of<tasks::HeldTaskDto> = Record::Task;
template <>
inline constexpr std::optional<Record> record_of<tasks::ChecklistItemDto> = Record::ChecklistItem;
template <>
inline constexpr std::optional<Record> record_of<content::ProjectDto> = Record::Project;
template <>
inline constexpr std::optional<Record> record_of<content::BacklinkDto> = Record::Backlink;
template <>
inline constexpr std::optional<Record> record_of<tasks::TaskGroupDto> = Record::TaskGroup;
template <>
inline constexpr std::optional<Record> record_of<content::WikiPageDto> = Record::WikiPage;
template <>
inline constexpr std::optional<Record> record_of<tasks::StatusDto> = Record::Status;
template <>
inline constexpr std::optional<Record> record_of<content::MeetingNoteDto> = Record::MeetingNote;
template <>
inline constexpr std::optional<Record> record_of<tasks::DeadlineDto> = Record::Deadline;
template <>
inline constexpr std::optional<Record> record_of<content::ActorDto> = Record::Actor;
template <>
inline constexpr std::optional<Record> record_of<tasks::ReminderDto> = Record::Reminder;
// Names a single node. `NodeDtoList` is a class of its own with no entry here, so
// `record_of<NodeDtoList>` is empty although its entries are nodes.
template <>
inline constexpr std::optional<Record> record_of<content::NodeDto> = Record::Node;
template <>
inline constexpr std::optional<Record> record_of<tasks::StandupDto> = Record::Standup;
template <>
inline constexpr std::optional<Record> record_of<content::NodeDefinitionDto> =
    Record::NodeDefinition;
template <>
inline constexpr std::optional<Record> record_of<content::CreateNodeRequestDto> =
    Record::CreateNodeRequest;
template <>
inline constexpr std::optional<Record> record_of<content::ContentDto> = Record::Content;
template <>
inline constexpr std::optional<Record> record_of<tasks::ReferenceDto> = Record::Reference;
template <>
inline constexpr std::optional<Record> record_of<content::SourceProjectDto> = Record::SourceProject;
template <>
inline constexpr std::optional<Record> record_of<content::TaskProjectDto> = Record::TaskProject;
// Belongs to the converted value, not to the result of `TopicDto::try_from`: for the
// `std::expected` around it `record_of` is empty.
template <>
inline constexpr std::optional<Record> record_of<topics::TopicDto> = Record::Topic;
template <>
inline constexpr std::optional<Record> record_of<topics::TopicLinkDto> = Record::TopicLink;
template <>
inline constexpr std::optional<Record> record_of<topics::ThreadDto> = Record::Thread;
template <>
inline constexpr std::optional<Record> record_of<topics::MessageDto> = Record::Message;
template <>
inline constexpr std::optional<Record> record_of<attachments::AttachmentDto> = Record::Attachment;
template <>
inline constexpr std::optional<Record> record_of<attachments::AttachmentReferenceDto> =
    Record::AttachmentReference;
template <>
inline constexpr std::optional<Record> record_of<data::BackupInfoDto> = Record::BackupInfo;
template <>
inline constexpr std::optional<Record> record_of<settings::OverviewFiltersDto> =
    Record::OverviewFilters;
template <>
inline constexpr std::optional<Record> record_of<data::ProgressDto> = Record::Progress;
// Has its own record although `ConfigDto` also carries it under the key "dueWindows". Both numbers
// are signed 32-bit there, so a stored 3000000000 arrives as 2147483647.
template <>
inline constexpr std::optional<Record> record_of<settings::DueWindowsDto> = Record::DueWindows;
template <>
inline constexpr std::optional<Record> record_of<data::MigrationEventDto> = Record::MigrationEvent;
template <>
inline constexpr std::optional<Record> record_of<settings::ConfigDto> = Record::Config;
template <>
inline constexpr std::optional<Record> record_of<settings::SettingsInfoDto> = Record::SettingsInfo;
// A new transfer type needs its own specialization, declared before anything uses `record_of` for
// that type. Without one the code still compiles and the type reads as having no record.
template <>
inline constexpr std::optional<Record> record_of<data::UnfinishedRestoreDto> =
    Record::UnfinishedRestore;

}  // namespace tessel::dto
