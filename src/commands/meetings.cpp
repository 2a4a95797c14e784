/*
 * Serves the meeting requests in one pattern: read the parameters one by one, reject at the first
 * that does not read, then answer with the operation's outcome. All reading comes before the
 * operation, so a bad parameter leaves the stored meetings untouched. Deletion calls
 * MeetingService directly; the other handlers go through meetings_api.
 */
#include "commands/meetings.hpp"

#include <string>

#include "api_outcome.hpp"
#include "command/answer.hpp"
#include "meetings_api.hpp"
#include "tessel/service/meetings.hpp"

namespace tessel::commands::meetings {

void list_meetings(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  answer(request, meetings_api::list(request.state(), std::move(*project_id)));
}

void get_meeting(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  answer(request, meetings_api::get(request.state(), std::move(*id)));
}

void create_meeting(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  // Read only once projectId was fine, so when both title and dateIso are unreadable the title's
  // error is the one reported.
  auto title = request.get<std::string>("title");
  if (!title) return request.reject(title.error());
  auto date_iso = request.get<std::string>("dateIso");
  if (!date_iso) return request.reject(date_iso.error());
  answer(request, meetings_api::create(request.state(), std::move(*project_id), std::move(*title),
                                       std::move(*date_iso)));
}

// The meeting is found by its id alone; no project is passed on.
void update_meeting(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  auto title = request.get<std::string>("title");
  if (!title) return request.reject(title.error());
  auto date_iso = request.get<std::string>("dateIso");
  if (!date_iso) return request.reject(date_iso.error());
  answer(request, meetings_api::update(request.state(), std::move(*id), std::move(*title),
                                       std::move(*date_iso)));
}

void delete_meeting(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // The service is a temporary that lives just for this call.
  answer(request, or_message(service::MeetingService(request.state().services()).delete_(*id)));
}

}  // namespace tessel::commands::meetings
