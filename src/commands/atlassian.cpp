/*
 * Answers one page command by reading its single argument, running the preview lookup with it and
 * passing the outcome to `answer`.
 */
#include "commands/atlassian.hpp"

#include "atlassian_api.hpp"
#include "command/answer.hpp"

namespace tessel::commands::atlassian {

void fetch_link_preview(CommandRequest request) {
  auto url = request.get<std::string>("url");
  if (!url) return request.reject(std::move(url).error());
  answer(request, atlassian_api::fetch_preview(request.state(), std::move(*url)));
}

}  // namespace tessel::commands::atlassian
