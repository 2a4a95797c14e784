/*
 * Handles the link and Markdown requests by reading one parameter, rejecting the request if it
 * does not read, and otherwise answering with the outcome of links_api. The picker differs: it
 * reads no parameter and shows the dialog through the request's app handle.
 */
#include "commands/links.hpp"

#include <string>

#include "command/answer.hpp"
#include "commands/pickers.hpp"
#include "links_api.hpp"
#include "state/app_state.hpp"

namespace tessel::commands::shell {

void open_url(CommandRequest request) {
  auto url = request.get<std::string>("url");
  // Returning here keeps `*url` below from being read when there is no value, and keeps a rejected
  // request from being answered as well.
  if (!url) return request.reject(url.error());
  answer(request, links_api::open_url(std::move(*url)));
}

}  // namespace tessel::commands::shell

namespace tessel::commands::files {

void open_link(CommandRequest request) {
  auto url = request.get<std::string>("url");
  if (!url) return request.reject(url.error());
  answer(request, links_api::open_link(std::move(*url)));
}

void open_markdown_file(CommandRequest request) {
  auto path = request.get<std::string>("path");
  if (!path) return request.reject(path.error());
  answer(request, links_api::open_markdown_file(request.state().file_system(), std::move(*path)));
}

void read_markdown_file(CommandRequest request) {
  auto path = request.get<std::string>("path");
  if (!path) return request.reject(path.error());
  answer(request, links_api::read_markdown_file(request.state().file_system(), std::move(*path)));
}

void pick_markdown_file(CommandRequest request) {
  // The result has two layers: the outer one fails when the picker itself fails, the inner one is
  // empty when no file was chosen.
  auto path =
      pick_file_titled(request.app(), "Link a markdown file",
                       FileFilter{.name = "Markdown", .extensions = links_api::markdown_filter()});
  if (!path) return request.reject(path.error());
  // Cancelling is a normal answer, the empty text, and not a rejection.
  answer_value(request, *path ? path_text(**path) : std::string());
}

}  // namespace tessel::commands::files
