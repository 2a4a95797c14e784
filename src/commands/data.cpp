/*
 * Answers the two whole-workspace requests by running the matching data_api operation on the
 * request's state; neither reads a parameter.
 */
#include "commands/data.hpp"

#include "command/answer.hpp"
#include "data_api.hpp"

namespace tessel::commands::data {

void seed_demo_data(CommandRequest request) {
  answer(request, data_api::seed_demo_data(request.state()));
}

void purge_all_data(CommandRequest request) {
  answer(request, data_api::purge_all_data(request.state()));
}

}  // namespace tessel::commands::data
