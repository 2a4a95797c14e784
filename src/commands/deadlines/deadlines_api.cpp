/*
 * Runs the deadline operations on a DeadlineService built anew for each call from the state's
 * services, and turns the records it returns into transfer records with as_dto or as_dtos. The
 * reference search is the exception: it works on the repositories directly and fills its transfer
 * records by hand. Nothing is kept here between calls.
 */
#include "commands/deadlines/deadlines_api.hpp"

#include <vector>

#include "command/api_outcome.hpp"
#include "tessel/service/deadline_references.hpp"
#include "tessel/service/deadlines.hpp"

namespace tessel::deadlines_api {
namespace {

service::DeadlineService deadlines(const state::AppState& state) {
  return service::DeadlineService(state.services());
}

}  // namespace

// Copies the search result field by field into ReferenceDto, keeping the order in which the search
// found the records. Finding nothing gives an empty list, not an error.
std::expected<std::vector<ReferenceDto>, CommandError> find_references(state::AppState& state,
                                                                       std::string id) {
  auto found = service::deadline_references::find(state.services().repositories(), id);
  // The error is moved on as it is, so the caller gets the search's own reason.
  if (!found) return std::unexpected(std::move(found).error());
  std::vector<ReferenceDto> references;
  references.reserve(found->size());
  // The loop variable is a non-const reference so that id and title can be moved out instead of
  // copied; the entries of `found` must not be read after this loop.
  for (service::deadline_references::DeadlineReference& reference : *found) {
    references.push_back(ReferenceDto{.resource_type = std::string(reference.kind.word()),
                                      .resource_id = std::move(reference.id),
                                      .resource_title = std::move(reference.title)});
  }
  return references;
}

std::expected<DeadlineDto, CommandError> create(state::AppState& state, std::string project_id,
                                                std::string name, std::string date_iso,
                                                std::string description) {
  // Four strings in a row: their order must follow the service's parameters, since a swap would
  // still compile.
  return as_dto<DeadlineDto>(deadlines(state).create(project_id, name, date_iso, description));
}

std::expected<DeadlineDto, CommandError> update(state::AppState& state, std::string id,
                                                std::string name, std::string date_iso,
                                                std::string description) {
  return as_dto<DeadlineDto>(deadlines(state).update(id, name, date_iso, description));
}

std::expected<DeadlineDto, CommandError> set_done(state::AppState& state, std::string id,
                                                  bool done) {
  // The answer is the deadline as the service returns it, so the caller sees the changed record
  // and not just a success.
  return as_dto<DeadlineDto>(deadlines(state).set_done(id, done));
}

std::expected<std::vector<DeadlineDto>, CommandError> list_by_project(state::AppState& state,
                                                                      std::string project_id) {
  return as_dtos<DeadlineDto>(deadlines(state).list_by_project(project_id));
}

std::expected<std::vector<dto::tasks::DeadlineDto>, CommandError> list_all(state::AppState& state) {
  return as_dtos<dto::tasks::DeadlineDto>(service::DeadlineService(state.services()).list_all());
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  // Success carries no value, so there is nothing to convert and the service's outcome is returned
  // directly.
  return service::DeadlineService(state.services()).delete_(id);
}

}  // namespace tessel::deadlines_api
