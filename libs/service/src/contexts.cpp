/*
 * Loads, creates and stores the node list of one record, with the repository chosen by the context
 * type. A change runs in three steps: load gives the nodes as a flat list, the caller edits that
 * list, and persist writes it back and returns what the store kept. ensure comes before them where
 * a wiki page or meeting may not exist yet. No lock is taken here, so a caller must hold the
 * record's lock from load to persist, or a change made in between would be overwritten.
 */
#include "tessel/service/contexts.hpp"

#include <utility>

#include "existing_project.hpp"
#include "tessel/base/expected.hpp"

namespace tessel::service::contexts {
namespace {

using domain::ContextType;

// Returns the working list of a record that `read` answered.
template <typename Record>
std::expected<WorkingList, ServiceError> working_list(store::StoreResult<Record> read,
                                                      std::string_view context_id,
                                                      ContextType context) {
  // A record that does not exist reads as one without nodes. Other store failures are passed on,
  // so that a record that cannot be read is not taken for an empty one and then written over.
  if (!read) {
    if (read.error().template is<store::StoreError::NotFound>()) return WorkingList{};
    return std::unexpected(ServiceError(std::move(read).error()));
  }
  WorkingList nodes;
  nodes.reserve(read->nodes.size());
  for (auto& entry : read->nodes) {
    // One null entry refuses the whole list; skipping it would drop it from the record without a
    // word at the next persist.
    if (!entry) return std::unexpected(ServiceError::null_node(context, std::string(context_id)));
    // The working list is flat and parent_id alone tells the tree. Children left in an entry would
    // appear twice once the tree is assembled from it.
    entry->children.clear();
    nodes.push_back(std::move(*entry));
  }
  return nodes;
}

domain::NodeList stored_list(WorkingList nodes) {
  domain::NodeList list;
  list.reserve(nodes.size());
  for (domain::Node& node : nodes) list.emplace_back(std::move(node));
  return list;
}

// Creates `record` through `repository` unless a record of its id exists; a new one only in a
// project that exists.
template <typename Repository, typename Record>
std::expected<void, ServiceError> create_if_missing(const store::Repositories& repositories,
                                                    const Repository& repository, Record record) {
  // The lookup and the create are separate steps, so the caller must hold the record's lock around
  // both, as NodeService::ensure_context does.
  auto existing = repository.get_by_id(record.id);
  if (existing) return {};
  // Only "not found" leads on to a create. A record that exists but fails to read ends here with
  // its error instead of being replaced.
  if (!existing.error().template is<store::StoreError::NotFound>()) {
    return std::unexpected(ServiceError(std::move(existing).error()));
  }
  // Checked after the lookup, so a record that already exists succeeds whatever project id the
  // caller passes.
  TESSEL_TRY_VOID(require_existing_project(repositories, record.project_id));
  TESSEL_TRY_VOID(repository.create(std::move(record)));
  return {};
}

}  // namespace

std::expected<WorkingList, ServiceError> load(const store::Repositories& repositories,
                                              std::string_view context_id, ContextType context) {
  switch (context.value()) {
    case ContextType::kWiki:
      return working_list(repositories.wiki().get_by_id(context_id), context_id, context);
    case ContextType::kMeeting:
      return working_list(repositories.meetings().get_by_id(context_id), context_id, context);
    case ContextType::kTask:
      return working_list(repositories.tasks().get_by_id(context_id), context_id, context);
    case ContextType::kProject:
      return working_list(repositories.projects().get_by_id(context_id), context_id, context);
    case ContextType::kTopic:
      return working_list(repositories.topics().get_by_id(context_id), context_id, context);
    case ContextType::kStandup:
      return working_list(repositories.standups().get_by_id(context_id), context_id, context);
  }
  // A value outside the cases reads as an empty list, whereas persist refuses it.
  return WorkingList{};
}

std::expected<void, ServiceError> ensure(const store::Repositories& repositories,
                                         std::string_view context_id, ContextType context,
                                         std::string_view project_id) {
  switch (context.value()) {
    case ContextType::kWiki: {
      domain::WikiPage page;
      page.id = std::string(context_id);
      page.project_id = std::string(project_id);
      // The id doubles as the title, since the caller passes no other text to name the page by.
      page.title = std::string(context_id);
      return create_if_missing(repositories, repositories.wiki(), std::move(page));
    }
    case ContextType::kMeeting: {
      domain::MeetingNote note;
      note.id = std::string(context_id);
      note.project_id = std::string(project_id);
      note.title = std::string(context_id);
      return create_if_missing(repositories, repositories.meetings(), std::move(note));
    }
    // Only wiki pages and meetings are made on demand. The other kinds are refused here, although
    // load and persist handle them.
    default:
      return std::unexpected(ServiceError::unknown_context_type(context.word()));
  }
}

std::expected<domain::NodeList, ServiceError> persist(const store::Repositories& repositories,
                                                      std::string_view context_id,
                                                      ContextType context, WorkingList nodes,
                                                      const std::optional<GoTime>& changed_at) {
  domain::NodeList list = stored_list(std::move(nodes));
  // Moves `list` away, so it may run at most once per call; each case of the switch below calls it
  // once or not at all.
  const auto save = [&](const auto& repository) -> std::expected<domain::NodeList, ServiceError> {
    TESSEL_TRY(domain::NodeList saved,
               repository.save_nodes(context_id, std::move(list), changed_at));
    return saved;
  };
  switch (context.value()) {
    case ContextType::kWiki:
      return save(repositories.wiki());
    case ContextType::kMeeting:
      return save(repositories.meetings());
    case ContextType::kProject:
      return save(repositories.projects());
    case ContextType::kTopic:
      return save(repositories.topics());
    case ContextType::kStandup: {
      // save_nodes of the standups takes no time of change, so `changed_at` has no effect for
      // them.
      TESSEL_TRY(auto saved, repositories.standups().save_nodes(context_id, std::move(list)));
      return saved;
    }
    case ContextType::kTask: {
      // A task is read whole, given the new nodes and updated, and `changed_at` is not passed on.
      // A missing task is an error here, though load reads it as an empty list.
      TESSEL_TRY(domain::Task task, repositories.tasks().get_by_id(context_id));
      task.nodes = std::move(list);
      TESSEL_TRY(domain::Task stored, repositories.tasks().update(std::move(task)));
      return std::move(stored.nodes);
    }
  }
  return std::unexpected(ServiceError::unknown_context_type(context.word()));
}

}  // namespace tessel::service::contexts
