#include "commands/data/data_api.hpp"

#include "command/api_outcome.hpp"
#include "tessel/seeder/seed.hpp"

namespace tessel::data_api {

std::expected<void, std::string> purge_all_data(const state::AppState& state) {
  return or_message(state.stores()->purge_all());
}

std::expected<void, std::string> seed_demo_data(const state::AppState& state) {
  return or_message(seeder::seed(*state.stores(), state.clock()->now()));
}

}  // namespace tessel::data_api
