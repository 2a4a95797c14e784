/*
 * Passes the purge to the record stores and hands its outcome to or_message.
 */
#include "data_api.hpp"

#include "api_outcome.hpp"

namespace tessel::data_api {

std::expected<void, std::string> purge_all_data(const state::AppState& state) {
  return or_message(state.stores()->purge_all());
}

}  // namespace tessel::data_api
