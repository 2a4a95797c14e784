/*
 * Implements each deadline operation as a single call on a DeadlineService made for that call. The
 * service's result goes through as_dto for one deadline or as_dtos for a list, so the operations
 * themselves hold no rules and keep no state.
 */
#include "deadlines_api.hpp"

#include "api_outcome.hpp"
#include "tessel/service/deadlines.hpp"

namespace tessel::deadlines_api {
namespace {

// The returned temporary lives until the end of the calling expression, so the conversion around
// the service call finishes before it is destroyed.
service::DeadlineService deadlines(const state::AppState& state) {
  return service::DeadlineService(state.services());
}

}  // namespace

std::expected<DeadlineDto, std::string> create(state::AppState& state, std::string project_id,
                                               std::string name, std::string date_iso,
                                               std::string description) {
  // The name, date and description are all strings, so swapping two of them here would still
  // compile.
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

}  // namespace tessel::deadlines_api
