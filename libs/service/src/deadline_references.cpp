/*
 * Finds the wiki pages, meetings and topics whose nodes mention a deadline. find goes through the
 * projects and runs search_kind on the three repositories in turn, each run appending to one
 * shared vector, so the results are grouped by project and then by kind. A null entry in a picked
 * record ends the whole search with an error.
 */
#include "tessel/service/deadline_references.hpp"

#include <optional>
#include <utility>

namespace tessel::service::deadline_references {
namespace {

// Appends to `found` each record of `project_id` whose nodes mention the deadline, in the kind's
// order; `title` gives a record's title. Only the records whose nodes mention it or hold a null
// entry are copied out of the repository, found by what the repository holds of their mentions.
template <typename Repository, typename Title>
std::expected<void, ServiceError> search_kind(const Repository& repository,
                                              const std::string& project_id,
                                              domain::ContextType kind,
                                              std::string_view deadline_id, Title title,
                                              std::vector<DeadlineReference>& found) {
  auto listed =
      repository.list_mentioning(project_id, [&](const auto&, const domain::Mentions& mentioned) {
        // Lets through more than real mentions: a record with a null entry is picked too, so that
        // the loop below can report it.
        return mentioned.deadline_search(deadline_id) != MentionSearch::kNoMention;
      });
  // A kind that cannot be listed adds nothing and the search goes on, unlike a failure to list the
  // projects, which ends it.
  if (!listed) return {};
  for (const auto& record : *listed) {
    // The listing does not say why it picked a record, so its nodes are searched again to tell a
    // null entry from a mention.
    if (mentions(record.nodes, deadline_id) == MentionSearch::kNullEntry) {
      return std::unexpected(ServiceError::null_node(kind, record.id));
    }
    found.push_back(DeadlineReference{.kind = kind, .id = record.id, .title = title(record)});
  }
  return {};
}

}  // namespace

// Runs the same deadline_search as the filter of search_kind, but on mentions worked out afresh
// from the nodes.
MentionSearch mentions(const domain::NodeList& nodes, std::string_view deadline_id) {
  return domain::mentions_of(nodes).deadline_search(deadline_id);
}

std::expected<std::vector<DeadlineReference>, ServiceError> find(
    const store::Repositories& repositories, std::string_view deadline_id) {
  auto projects = repositories.projects().list();
  if (!projects) return std::unexpected(ServiceError(std::move(projects).error()));
  std::vector<DeadlineReference> found;
  // Serves wiki pages and meetings, which have a title; topics get a lambda of their own below
  // because theirs is called `name`.
  const auto titled = [](const auto& record) { return record.title; };
  for (const domain::Project& project : *projects) {
    if (auto searched = search_kind(repositories.wiki(), project.id, domain::ContextType::kWiki,
                                    deadline_id, titled, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
    if (auto searched = search_kind(repositories.meetings(), project.id,
                                    domain::ContextType::kMeeting, deadline_id, titled, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
    if (auto searched = search_kind(
            repositories.topics(), project.id, domain::ContextType::kTopic, deadline_id,
            [](const domain::Topic& topic) { return topic.name; }, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
  }
  return found;
}

}  // namespace tessel::service::deadline_references
