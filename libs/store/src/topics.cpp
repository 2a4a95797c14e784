/*
 * Keeps topics as files in their projects' folders, listed per project in sorted order or found by
 * id across projects. A topic is changed either whole, through update, which keeps the stored
 * parts that have methods of their own, or in one part, through rewrite or save_nodes. Writers
 * hold the store's lock exclusively from reading the topic to writing it, so two edits through the
 * same store cannot lose each other's changes.
 */
#include "tessel/store/topics.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {

using domain::Topic;
using Found = project_dirs::Found<Topic>;

std::expected<std::vector<Topic>, StoreError> Topics::list_by_project(
    std::string_view project_id) const {
  const auto guard = lock_.read();
  // These copies lack their nodes and links, so empty ones here do not mean that the topic has
  // none; get_by_id gives them. Such a copy can still be passed to update, which keeps the stored
  // ones.
  TESSEL_TRY(std::vector<Topic> topics,
             project_dirs::read_project<Topic>(
                 *file_system_, folder_, project_id, cache_, {},
                 project_dirs::CopyLeavingOut<&Topic::nodes, &Topic::links>{}));
  order::sort_topics(topics);
  return topics;
}

std::expected<std::vector<Topic>, StoreError> Topics::list_mentioning(
    std::string_view project_id, const MentionFilter<Topic>& keep) const {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<Topic> topics,
             project_dirs::read_project<Topic>(*file_system_, folder_, project_id, cache_, keep));
  order::sort_topics(topics);
  return topics;
}

std::expected<Topic, StoreError> Topics::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(Found found, project_dirs::find<Topic>(*file_system_, folder_, id, cache_));
  return std::move(found.record);
}

std::expected<Topic, StoreError> Topics::create(Topic topic) const {
  if (topic.id.empty()) topic.id = ids_->new_id();
  topic.created_at = clock_->now();
  // Copied rather than read from the clock again, so that a new topic's two times are equal.
  topic.updated_at = topic.created_at;
  const auto guard = lock_.write();
  TESSEL_TRY_VOID(project_dirs::write_new(*file_system_, folder_, topic));
  return topic;
}

std::expected<Topic, StoreError> Topics::update(Topic topic) const {
  const auto guard = lock_.write();
  // The path is made from the topic as given, without a search. If no topic can be read there the
  // call fails before writing, so update never creates one.
  TESSEL_TRY(const std::string file, project_dirs::caller_path(folder_, topic));
  TESSEL_TRY(Topic stored, fs::read_json<Topic>(*file_system_, file));
  topic.created_at = stored.created_at;
  // Nodes, links and description nodes change only through their own methods; what the caller
  // passes in them is dropped.
  topic.nodes = std::move(stored.nodes);
  topic.links = std::move(stored.links);
  topic.description_nodes = std::move(stored.description_nodes);
  topic.updated_at = clock_->now();
  TESSEL_TRY_VOID(fs::write_json(*file_system_, file, topic));
  return topic;
}

std::expected<domain::NodeList, StoreError> Topics::save_nodes(
    std::string_view id, domain::NodeList nodes,
    const std::optional<clock::GoTime>& changed_at) const {
  const auto guard = lock_.write();
  return project_dirs::save_nodes_found<Topic>(*file_system_, folder_, id, std::move(nodes),
                                               changed_at, cache_);
}

// The caller must hold lock_ exclusively. The update time is set after `change` has run, even if
// it altered nothing.
template <typename Change>
std::expected<void, StoreError> Topics::rewrite(std::string_view id, Change change) const {
  TESSEL_TRY(Found found, project_dirs::find<Topic>(*file_system_, folder_, id, cache_));
  change(found.record);
  found.record.updated_at = clock_->now();
  return fs::write_json(*file_system_, found.path, found.record);
}

std::expected<void, StoreError> Topics::add_link(domain::TopicLink link) const {
  const auto guard = lock_.write();
  // The id passed is a view into `link`, which the lambda moves away. That works because rewrite
  // uses the id only to find the topic, before it calls the lambda.
  return rewrite(link.topic_id, [&](Topic& topic) {
    if (link.id.empty()) link.id = ids_->new_id();
    topic.links.push_back(std::move(link));
  });
}

std::expected<void, StoreError> Topics::remove_link(std::string_view topic_id,
                                                    std::string_view link_id) const {
  const auto guard = lock_.write();
  return rewrite(topic_id, [&](Topic& topic) {
    // An id that matches no link is not an error: the topic is still written, with a new update
    // time.
    std::erase_if(topic.links, [&](const domain::TopicLink& link) { return link.id == link_id; });
  });
}

std::expected<void, StoreError> Topics::save_description_nodes(
    std::string_view id, gocompat::json::RawJson description_nodes) const {
  const auto guard = lock_.write();
  return rewrite(id, [&](Topic& topic) { topic.description_nodes = std::move(description_nodes); });
}

std::expected<void, StoreError> Topics::delete_(std::string_view id) const {
  // Waits for a Threads::create under way, which holds this lock shared until its thread is
  // written.
  const auto guard = lock_.write();
  return project_dirs::remove_found<Topic>(*file_system_, folder_, id);
}

bool Topics::fill_held(std::string_view project_id, FillSteps& steps) const {
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

}  // namespace tessel::store
