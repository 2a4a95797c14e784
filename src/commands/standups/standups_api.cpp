/*
 * Answers standup requests through a StandupService built for the call over the state's services.
 * Where a day is given, its text is parsed first, so a malformed day returns an error before the
 * service is reached. Results come back as DTOs and failures as CommandError.
 */
#include "commands/standups/standups_api.hpp"

#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/domain/day.hpp"
#include "tessel/service/standups.hpp"

namespace tessel::standups_api {
namespace {

service::StandupService standups(const state::AppState& state) {
  return service::StandupService(state.services());
}

// Converts the parser's error to CommandError, so both callers can pass it on without looking at
// it.
std::expected<domain::Day, CommandError> read_day(std::string_view text) {
  auto day = domain::Day::parse(text);
  if (!day) return std::unexpected(std::move(day).error());
  return std::move(*day);
}

// The pointer is null when the error is not a store error, so that test must come before the
// dereference.
bool is_not_found(const service::ServiceError& error) {
  const auto* store = error.get_if<service::ServiceError::Store>();
  return store != nullptr && store->error.is<store::StoreError::NotFound>();
}

}  // namespace

std::expected<std::vector<StandupDto>, CommandError> list(state::AppState& state,
                                                          std::string project_id) {
  return as_dtos<StandupDto>(standups(state).list(project_id));
}

std::expected<std::optional<StandupDto>, CommandError> day_entry(state::AppState& state,
                                                                 std::string project_id,
                                                                 std::string day) {
  auto parsed = read_day(day);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  auto standup = standups(state).day(project_id, *parsed);
  if (!standup) {
    // A missing standup is an ordinary answer here: success holding an empty optional. Other
    // failures stay errors.
    if (is_not_found(standup.error())) return std::nullopt;
    return std::unexpected(std::move(standup).error());
  }
  return StandupDto::from(std::move(*standup));
}

// Has no not-found case of its own, unlike day_entry; the service's whole outcome goes to as_dto.
std::expected<StandupDto, CommandError> create(state::AppState& state, std::string project_id,
                                               std::string day) {
  auto parsed = read_day(day);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  return as_dto<StandupDto>(standups(state).create(project_id, *parsed));
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::StandupService(state.services()).delete_(id);
}

}  // namespace tessel::standups_api
