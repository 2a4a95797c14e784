/*
 * Converts domain projects, meeting notes, actors and wiki pages into the records that are sent
 * out. Each source is taken by value, so its texts can be moved, while times and positions are
 * simply assigned. Node trees are converted by a shared helper.
 */
#include "tessel/dto/content.hpp"

#include <utility>

namespace tessel::dto::content {

ProjectDto ProjectDto::from(domain::Project project) {
  ProjectDto converted;
  converted.id = std::move(project.id);
  converted.name = std::move(project.name);
  converted.image_data_url = std::move(project.image_data_url);
  converted.deadline_id = std::move(project.deadline_id);
  // An absent section list stays absent, while a present but empty one becomes an empty vector, so
  // the two remain distinct.
  if (project.sections) {
    std::vector<Text>& words = converted.sections.emplace();
    words.reserve(project.sections->size());
    for (auto& word : *project.sections) words.emplace_back(std::move(word.text()));
  }
  // The namespace has to be spelled out: inside this member function a bare `nodes` would find the
  // record's own field of that name before the conversion function.
  converted.nodes = content::nodes(std::move(project.nodes));
  converted.created_at = project.created_at;
  converted.updated_at = project.updated_at;
  return converted;
}

MeetingNoteDto MeetingNoteDto::from(domain::MeetingNote note) {
  MeetingNoteDto converted;
  converted.id = std::move(note.id);
  converted.project_id = std::move(note.project_id);
  converted.title = std::move(note.title);
  converted.date = note.date;
  converted.created_at = note.created_at;
  converted.updated_at = note.updated_at;
  converted.nodes = content::nodes(std::move(note.nodes));
  return converted;
}

ActorDto ActorDto::from(domain::Actor actor) {
  ActorDto converted;
  converted.id = std::move(actor.id);
  converted.project_id = std::move(actor.project_id);
  converted.name = std::move(actor.name);
  converted.last_name = std::move(actor.last_name);
  converted.attributes = std::move(actor.attributes);
  converted.created_at = actor.created_at;
  converted.updated_at = actor.updated_at;
  return converted;
}

WikiPageDto WikiPageDto::from(domain::WikiPage page) {
  WikiPageDto converted;
  converted.id = std::move(page.id);
  converted.project_id = std::move(page.project_id);
  converted.parent_page_id = std::move(page.parent_page_id);
  converted.title = std::move(page.title);
  converted.position = page.position;
  converted.created_at = page.created_at;
  converted.updated_at = page.updated_at;
  converted.nodes = content::nodes(std::move(page.nodes));
  return converted;
}

}  // namespace tessel::dto::content
