#include "tessel/service/backlinks.hpp"

#include <map>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/service/rich_text.hpp"

namespace tessel::service::backlinks {
namespace {

// The records a listing gives, or none when the listing fails.
template <typename Record>
std::vector<Record> or_none(store::StoreResult<std::vector<Record>> listed) {
  return listed ? std::move(*listed) : std::vector<Record>{};
}

// Returns whether the nodes of `record` mention the page.
template <typename Record>
bool nodes_mention(const Record& record, std::string_view page_id) {
  return rich_text::nodes_mention(record.nodes, rich_text::kWikiMention, page_id);
}

bool thread_mentions(const store::Repositories& repositories, std::string_view thread_id,
                     std::string_view page_id) {
  for (const domain::Message& message :
       or_none(repositories.messages().list_by_thread(thread_id))) {
    if (rich_text::json_mentions_page(message.body, true, page_id)) return true;
  }
  return false;
}

void search_project(const store::Repositories& repositories, const domain::Project& project,
                    std::string_view page_id, std::vector<Backlink>& found) {
  const SourceProject source{project.id, project.name};
  for (const domain::WikiPage& page :
       or_none(repositories.wiki().list_where(project.id, [&](const domain::WikiPage& page) {
         return page.id != page_id && nodes_mention(page, page_id);
       }))) {
    found.push_back({Backlink::Page{page.id, page.title, source}});
  }
  for (const domain::MeetingNote& note :
       or_none(repositories.meetings().list_where(project.id, [&](const domain::MeetingNote& note) {
         return nodes_mention(note, page_id);
       }))) {
    found.push_back({Backlink::Meeting{note.id, note.title, source}});
  }
  const auto every_topic = [](const domain::Topic&) { return true; };
  for (const domain::Topic& topic :
       or_none(repositories.topics().list_where(project.id, every_topic))) {
    const std::string_view description = topic.description_nodes.bytes().value_or("");
    if (rich_text::json_mentions_page(description, false, page_id) ||
        nodes_mention(topic, page_id)) {
      found.push_back({Backlink::Topic{topic.id, topic.name, source}});
    }
    for (const domain::Thread& thread : or_none(repositories.threads().list_by_topic(topic.id))) {
      if (thread_mentions(repositories, thread.id, page_id)) {
        found.push_back({Backlink::Thread{thread.id, thread.name, topic.id, topic.name, source}});
      }
    }
  }
  for (const domain::Standup& standup :
       or_none(repositories.standups().list_where(project.id, [&](const domain::Standup& standup) {
         return nodes_mention(standup, page_id);
       }))) {
    found.push_back({Backlink::Standup{standup.day.text(), source}});
  }
  if (const auto home = repositories.projects().get_by_id(project.id);
      home && nodes_mention(*home, page_id)) {
    found.push_back({Backlink::Home{source}});
  }
}

TaskProject project_of(const domain::Task& task,
                       const std::map<std::string_view, const domain::Project*>& projects) {
  if (task.project_id.empty()) return {TaskProject::None{}};
  if (const auto known = projects.find(task.project_id); known != projects.end()) {
    return {TaskProject::Known{known->second->id, known->second->name}};
  }
  return {TaskProject::Unknown{task.project_id}};
}

}  // namespace

std::expected<std::vector<Backlink>, ServiceError> backlinks(
    const store::Repositories& repositories, std::string_view page_id) {
  TESSEL_TRY(const std::vector<domain::Project> projects, repositories.projects().list());
  std::vector<Backlink> found;
  for (const domain::Project& project : projects) {
    search_project(repositories, project, page_id, found);
  }

  std::map<std::string_view, const domain::Project*> by_id;
  for (const domain::Project& project : projects) by_id.insert_or_assign(project.id, &project);
  for (const domain::Task& task : or_none(repositories.tasks().list_where(
           [&](const domain::Task& task) { return nodes_mention(task, page_id); }))) {
    found.push_back({Backlink::Task{task.id, task.title, project_of(task, by_id)}});
  }
  return found;
}

}  // namespace tessel::service::backlinks
