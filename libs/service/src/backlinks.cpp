/*
 * Collects the records whose rich text mentions a given wiki page. Projects are searched one after
 * the other in the order of the project list, each giving pages, meetings, topics with their
 * threads, standups and lastly its home; the tasks follow after all projects. Only a failure to
 * list the projects fails the search. Any other read that fails counts as finding nothing, so a
 * result may be incomplete without an error.
 */
#include "tessel/service/backlinks.hpp"

#include <map>
#include <set>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/domain/mentions.hpp"

namespace tessel::service::backlinks {
namespace {

// The records a listing gives, or none when the listing fails.
template <typename Record>
std::vector<Record> or_none(store::StoreResult<std::vector<Record>> listed) {
  return listed ? std::move(*listed) : std::vector<Record>{};
}

// Appends the project's topics that mention the page, each followed by its threads with a message
// that mentions it, in the topic order and each topic's thread order.
void search_topics(const store::Repositories& repositories, const SourceProject& source,
                   const store::MentionFilter<domain::Topic>& topic_mentions,
                   const store::MentionFilter<domain::Message>& message_mentions,
                   std::vector<Backlink>& found) {
  // The two mention listings supply only ids. The entries are built from the full topic list
  // further down, which sets their order and also reaches a topic that does not mention the page
  // itself but has a thread that does.
  std::set<std::string, std::less<>> mentioning_topics;
  for (const domain::Topic& topic :
       or_none(repositories.topics().list_mentioning(source.id, topic_mentions))) {
    mentioning_topics.insert(topic.id);
  }
  std::set<std::string, std::less<>> mentioning_threads;
  for (const domain::Message& message :
       or_none(repositories.messages().list_mentioning(source.id, message_mentions))) {
    mentioning_threads.insert(message.thread_id);
  }
  // Without a match the full thread and topic listings are not read at all.
  if (mentioning_topics.empty() && mentioning_threads.empty()) return;

  // A multimap keeps entries with equal keys in the order they were inserted, so each topic's
  // threads stay in the order of the project's thread list.
  std::multimap<std::string, domain::Thread, std::less<>> threads_by_topic;
  if (!mentioning_threads.empty()) {
    for (domain::Thread& thread : or_none(repositories.threads().list_by_project(source.id))) {
      if (!mentioning_threads.contains(thread.id)) continue;
      // The key is a copy of its own, so moving the thread into the map cannot disturb it.
      std::string topic_id = thread.topic_id;
      threads_by_topic.emplace(std::move(topic_id), std::move(thread));
    }
  }
  for (const domain::Topic& topic : or_none(repositories.topics().list_by_project(source.id))) {
    if (mentioning_topics.contains(topic.id)) {
      found.push_back({Backlink::Topic{topic.id, topic.name, source}});
    }
    // The range is empty for a topic without a matching thread. A thread whose topic is not in the
    // list yields no entry.
    const auto [first, last] = threads_by_topic.equal_range(topic.id);
    for (auto thread = first; thread != last; ++thread) {
      found.push_back(
          {Backlink::Thread{thread->second.id, thread->second.name, topic.id, topic.name, source}});
    }
  }
}

void search_project(const store::Repositories& repositories, const domain::Project& project,
                    std::string_view page_id, std::vector<Backlink>& found) {
  const SourceProject source{project.id, project.name};
  // Ignores the record and looks only at its mentions, so this one filter serves meetings, topics,
  // messages and standups alike.
  const auto mentions_page = [&](const auto&, const domain::Mentions& mentions) {
    return mentions.mentions_page(page_id);
  };
  // Pages need their own filter: a page that mentions itself is not reported as its own backlink.
  for (const domain::WikiPage& page : or_none(repositories.wiki().list_mentioning(
           project.id, [&](const domain::WikiPage&page, const domain::Mentions&mentions) {
             return page.id != page_id && mentions.mentions_page(page_id);
           }))) {
    found.push_back({Backlink::Page{page.id, page.title, source}});
  }
  for (const domain::MeetingNote& note :
       or_none(repositories.meetings().list_mentioning(project.id, mentions_page))) {
    found.push_back({Backlink::Meeting{note.id, note.title, source}});
  }
  search_topics(repositories, source, mentions_page, mentions_page, found);
  for (const domain::Standup& standup :
       or_none(repositories.standups().list_mentioning(project.id, mentions_page))) {
    found.push_back({Backlink::Standup{standup.day.text(), source}});
  }
  // Judges the project as read by its id, not the listed copy; if that read fails, the home is
  // left out.
  if (const auto home = repositories.projects().get_by_id(project.id);
      home && domain::mentions_of(*home).mentions_page(page_id)) {
    found.push_back({Backlink::Home{source}});
  }
}

// An empty project id gives None and a listed project gives Known with its name. An id that is not
// in the list, say p9 when only p1 and p2 are listed, gives Unknown carrying p9, so the task is
// still reported.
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
  // Keys and values point into `projects`, so that vector must stay unchanged while the map is in
  // use, and the loop must go by reference: a copied element would leave both dangling.
  for (const domain::Project& project : projects) by_id.insert_or_assign(project.id, &project);
  // Tasks are searched once across all projects, because a task may belong to no project and a
  // search by project would miss it.
  for (const domain::Task& task : or_none(repositories.tasks().list_mentioning(
           [&](const domain::Task&, const domain::Mentions& mentions) {
             return mentions.mentions_page(page_id);
           }))) {
    found.push_back({Backlink::Task{task.id, task.title, project_of(task, by_id)}});
  }
  return found;
}

}  // namespace tessel::service::backlinks
