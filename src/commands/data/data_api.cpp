/*
 * Both operations are single calls into the record stores or the seeder, whose outcome, failure
 * included, becomes the command's own.
 */
#include "commands/data/data_api.hpp"

#include "command/api_outcome.hpp"
#include "tessel/seeder/seed.hpp"

namespace tessel::data_api {

std::expected<void, CommandError> purge_all_data(const state::AppState& state) {
  return state.stores()->purge_all();
}

std::expected<void, CommandError> seed_demo_data(const state::AppState& state) {
  return seeder::seed(*state.stores(), state.clock()->now());
}

}  // namespace tessel::data_api
