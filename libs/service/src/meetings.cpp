/*
 * Lists, reads, creates, edits and deletes the meeting notes of projects. Create and update trim
 * the title and refuse an empty one before they touch the store. A create also holds off the
 * project's deletion until the note is written, and a deletion releases the attachments that the
 * note's nodes held.
 */
#include "tessel/service/meetings.hpp"

#include <utility>

#include "delete_releasing.hpp"
#include "existing_project.hpp"
#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/names.hpp"

namespace tessel::service {
namespace {

constexpr std::string_view kEmptyTitle = "title cannot be empty";

}  // namespace

std::expected<std::vector<domain::MeetingNote>, ServiceError> MeetingService::list_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::MeetingNote> notes,
             services_.repositories().meetings().list_by_project(project_id));
  return notes;
}

std::expected<domain::MeetingNote, ServiceError> MeetingService::get_by_id(
    std::string_view id) const {
  TESSEL_TRY(domain::MeetingNote note, services_.repositories().meetings().get_by_id(id));
  return note;
}

std::expected<domain::MeetingNote, ServiceError> MeetingService::create(std::string_view project_id,
                                                                        std::string_view title,
                                                                        const GoTime& date) const {
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  // Kept in a variable so that it lasts past the write below; the project cannot be deleted until
  // this function returns.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  domain::MeetingNote note;
  note.project_id = std::string(project_id);
  note.title = std::move(trimmed);
  note.date = date;
  TESSEL_TRY(domain::MeetingNote stored,
             services_.repositories().meetings().create(std::move(note)));
  return stored;
}

std::expected<void, ServiceError> MeetingService::update(std::string_view id,
                                                         std::string_view title,
                                                         const GoTime& date) const {
  // Checked outside the edit, so a refused title never gets as far as the record.
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().meetings(), id,
                              [&](domain::MeetingNote& note) {
                                // Moves the title out of the enclosing function, so the edit must
                                // not run a second time with it.
                                note.title = std::move(trimmed);
                                note.date = date;
                              }));
  return {};
}

std::expected<void, ServiceError> MeetingService::delete_(std::string_view id) const {
  const store::MeetingRepository& meetings = services_.repositories().meetings();
  // The first lambda gathers the attachment ids while the note still exists, and the second
  // deletes it. delete_releasing runs them in that order under the record's lock.
  return delete_releasing(
      services_, domain::ContextType::kMeeting, id,
      [&] {
        auto note = meetings.get_by_id(id);
        // A note that cannot be read gives no ids and does not stop the deletion, whose own result
        // decides the outcome.
        return note ? attachments::held_ids(note->nodes) : std::vector<std::string>{};
      },
      [&] { return meetings.delete_(id); });
}

}  // namespace tessel::service
