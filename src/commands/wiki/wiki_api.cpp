/*
 * Carries out the wiki page operations through a WikiService built for each call. Pages are
 * converted with as_dto or as_dtos. Backlinks need more work, since each is a variant over the
 * kinds of record that can mention a page: backlink_dto picks the matching transfer kind and uses
 * project_dto or task_project_dto for the project inside it.
 */
#include "commands/wiki/wiki_api.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "command/api_outcome.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/wiki.hpp"

namespace tessel::wiki_api {
namespace {

using dto::content::SourceProjectDto;
using dto::content::TaskProjectDto;

service::WikiService wiki(const state::AppState& state) {
  return service::WikiService(state.services());
}

SourceProjectDto project_dto(service::SourceProject project) {
  return {.id = std::move(project.id), .name = std::move(project.name)};
}

// A task's project has three cases, unlike the plain id and name that project_dto handles, so each
// case maps to its own transfer alternative.
TaskProjectDto task_project_dto(service::TaskProject project) {
  return std::visit(
      [](auto&& state) -> TaskProjectDto {
        using State = std::decay_t<decltype(state)>;
        // decay_t strips the reference that auto&& adds; without it State would be a reference
        // type and none of these comparisons would match.
        if constexpr (std::is_same_v<State, service::TaskProject::None>) {
          return {TaskProjectDto::None{}};
        } else if constexpr (std::is_same_v<State, service::TaskProject::Known>) {
          return {TaskProjectDto::Known{.id = std::move(state.id), .name = std::move(state.name)}};
        } else {
          // Only the id is carried over in this case: Known might give "p1" with the name "Alpha",
          // Unknown gives just "p1".
          return {TaskProjectDto::Unknown{.id = std::move(state.id)}};
        }
      },
      std::move(project.value));
}

// Takes the backlink by value and visits it as an rvalue, so the strings are moved into the answer
// instead of copied.
BacklinkDto backlink_dto(service::Backlink backlink) {
  using Source = service::Backlink;
  // The lambda spells out its return type because a braced return gives the compiler nothing to
  // deduce from, and visit needs the same type from every alternative.
  return std::visit(
      [](auto&& source) -> BacklinkDto {
        using Kind = std::decay_t<decltype(source)>;
        // if constexpr drops the branches that do not match, so each one may read fields that the
        // other alternatives lack.
        if constexpr (std::is_same_v<Kind, Source::Page>) {
          return {BacklinkDto::Page{.id = std::move(source.id),
                                    .title = std::move(source.title),
                                    .project = project_dto(std::move(source.project))}};
        } else if constexpr (std::is_same_v<Kind, Source::Meeting>) {
          return {BacklinkDto::Meeting{.id = std::move(source.id),
                                       .title = std::move(source.title),
                                       .project = project_dto(std::move(source.project))}};
        } else if constexpr (std::is_same_v<Kind, Source::Topic>) {
          return {BacklinkDto::Topic{.id = std::move(source.id),
                                     .name = std::move(source.name),
                                     .project = project_dto(std::move(source.project))}};
        } else if constexpr (std::is_same_v<Kind, Source::Thread>) {
          return {BacklinkDto::Thread{.thread_id = std::move(source.thread_id),
                                      .name = std::move(source.name),
                                      .topic_id = std::move(source.topic_id),
                                      .topic_name = std::move(source.topic_name),
                                      .project = project_dto(std::move(source.project))}};
        } else if constexpr (std::is_same_v<Kind, Source::Task>) {
          // Tasks are the one kind here that goes through task_project_dto, as their project may
          // be absent or unknown.
          return {BacklinkDto::Task{.id = std::move(source.id),
                                    .title = std::move(source.title),
                                    .project = task_project_dto(std::move(source.project))}};
        } else if constexpr (std::is_same_v<Kind, Source::Standup>) {
          return {BacklinkDto::Standup{.day = std::move(source.day),
                                       .project = project_dto(std::move(source.project))}};
        } else {
          // Takes whatever the tests above did not match. A new alternative needs its own branch
          // before this one, or it could be answered as Home.
          return {BacklinkDto::Home{.project = project_dto(std::move(source.project))}};
        }
      },
      std::move(backlink.value));
}

}  // namespace

std::expected<std::vector<WikiPageDto>, CommandError> list(state::AppState& state,
                                                           std::string project_id) {
  return as_dtos<WikiPageDto>(wiki(state).list_by_project(project_id));
}

std::expected<std::vector<WikiPageDto>, CommandError> list_with_nodes(state::AppState& state,
                                                                      std::string project_id) {
  return as_dtos<WikiPageDto>(wiki(state).list_by_project_with_nodes(project_id));
}

std::expected<WikiPageDto, CommandError> get(state::AppState& state, std::string id) {
  return as_dto<WikiPageDto>(wiki(state).get_by_id(id));
}

std::expected<std::vector<BacklinkDto>, CommandError> backlinks(state::AppState& state,
                                                                std::string page_id) {
  // A service error returns here, before any answer is built.
  TESSEL_TRY(std::vector<service::Backlink> found, wiki(state).backlinks(page_id));
  std::vector<BacklinkDto> answers;
  answers.reserve(found.size());
  // Iterates by non-const reference so that each element can be moved from; found is not read
  // afterwards. The answers keep the service's order, and three backlinks fill the three reserved
  // places without a reallocation.
  for (service::Backlink& backlink : found) answers.push_back(backlink_dto(std::move(backlink)));
  return answers;
}

std::expected<WikiPageDto, CommandError> create(state::AppState& state, std::string project_id,
                                                std::string parent_page_id, std::string title) {
  std::optional<std::string> parent;
  // An empty id means no parent: "" leaves the optional without a value, while "w7" is moved into
  // it.
  if (!parent_page_id.empty()) parent = std::move(parent_page_id);
  return as_dto<WikiPageDto>(wiki(state).create(project_id, parent, title));
}

std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                         std::string title) {
  return wiki(state).rename(id, title);
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::WikiService(state.services()).delete_(id);
}

}  // namespace tessel::wiki_api
