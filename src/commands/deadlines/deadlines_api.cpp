#include "commands/deadlines/deadlines_api.hpp"

#include <vector>

#include "command/api_outcome.hpp"
#include "message.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/rich_text.hpp"

namespace tessel::deadlines_api {
namespace {

service::DeadlineService deadlines(const state::AppState& state) {
  return service::DeadlineService(state.services());
}

// Appends to `found` each record of `project` that `store` lists and whose nodes, read again by
// id, mention the deadline; `title` gives a listed record's title. Fails with the null-entry text.
template <typename Store, typename Title>
std::expected<void, std::string> search_kind(const Store& store, const std::string& project,
                                             domain::ContextType kind, std::string_view id,
                                             Title title, std::vector<ReferenceDto>& found) {
  auto listed = store.list_by_project(project);
  if (!listed) return {};
  for (const auto& record : *listed) {
    auto full = store.get_by_id(record.id);
    if (!full) continue;
    switch (mentions(full->nodes, id)) {
      case MentionSearch::kNoMention:
        break;
      case MentionSearch::kMentionFound:
        found.push_back(ReferenceDto{.resource_type = std::string(kind.word()),
                                     .resource_id = record.id,
                                     .resource_title = title(record)});
        break;
      case MentionSearch::kNullEntry:
        return std::unexpected(message(service::ServiceError::null_node(kind, record.id)));
    }
  }
  return {};
}

}  // namespace

MentionSearch mentions(const domain::NodeList& nodes, std::string_view id) {
  // Entries still to visit, the next one last.
  std::vector<const std::optional<domain::Node>*> pending;
  const auto push_level = [&](const domain::NodeList& level) {
    for (auto entry = level.rbegin(); entry != level.rend(); ++entry) pending.push_back(&*entry);
  };
  push_level(nodes);
  while (!pending.empty()) {
    const std::optional<domain::Node>& entry = *pending.back();
    pending.pop_back();
    if (!entry) return MentionSearch::kNullEntry;
    if (entry->content) {
      if (auto rich_text = entry->content->find("nodes"); rich_text != entry->content->end()) {
        if (service::rich_text::mentions(&rich_text->second, service::rich_text::kNodeChildren,
                                         service::rich_text::kDeadlineMention, id)) {
          return MentionSearch::kMentionFound;
        }
      }
    }
    push_level(entry->children);
  }
  return MentionSearch::kNoMention;
}

std::expected<std::vector<ReferenceDto>, std::string> find_references(state::AppState& state,
                                                                      std::string id) {
  const store::Stores& stores = *state.stores();
  auto projects = stores.projects().list();
  if (!projects) return std::unexpected(message(std::move(projects).error()));
  std::vector<ReferenceDto> found;
  const auto titled = [](const auto& record) { return record.title; };
  for (const domain::Project& project : *projects) {
    if (auto searched =
            search_kind(stores.wiki(), project.id, domain::ContextType::kWiki, id, titled, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
    if (auto searched = search_kind(stores.meetings(), project.id, domain::ContextType::kMeeting,
                                    id, titled, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
    if (auto searched = search_kind(
            stores.topics(), project.id, domain::ContextType::kTopic, id,
            [](const domain::Topic& topic) { return topic.name; }, found);
        !searched) {
      return std::unexpected(std::move(searched).error());
    }
  }
  return found;
}

std::expected<DeadlineDto, std::string> create(state::AppState& state, std::string project_id,
                                               std::string name, std::string date_iso,
                                               std::string description) {
  return as_dto<DeadlineDto>(deadlines(state).create(project_id, name, date_iso, description));
}

std::expected<DeadlineDto, std::string> update(state::AppState& state, std::string id,
                                               std::string name, std::string date_iso,
                                               std::string description) {
  return as_dto<DeadlineDto>(deadlines(state).update(id, name, date_iso, description));
}

std::expected<DeadlineDto, std::string> set_done(state::AppState& state, std::string id,
                                                 bool done) {
  return as_dto<DeadlineDto>(deadlines(state).set_done(id, done));
}

std::expected<std::vector<DeadlineDto>, std::string> list_by_project(state::AppState& state,
                                                                     std::string project_id) {
  return as_dtos<DeadlineDto>(deadlines(state).list_by_project(project_id));
}

std::expected<std::vector<dto::tasks::DeadlineDto>, std::string> list_all(state::AppState& state) {
  return as_dtos<dto::tasks::DeadlineDto>(service::DeadlineService(state.services()).list_all());
}

std::expected<void, std::string> delete_(state::AppState& state, std::string id) {
  return or_message(service::DeadlineService(state.services()).delete_(id));
}

}  // namespace tessel::deadlines_api
