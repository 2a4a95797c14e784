// WikiService, the wiki pages of a project: a tree of pages, each naming its parent page, ordered
// among its siblings by position. A page's content tree is kept by the node service (context
// type wiki); this service holds the pages themselves and finds the records that link to one.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/wiki.hpp"
#include "tessel/service/backlinks.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class WikiService {
 public:
  // The record-key kind of wiki pages, shared with the node service's wiki contexts (see
  // Services::lock_record).
  static constexpr std::string_view kLockKind = "wiki";

  explicit WikiService(const Services& services) : services_(services) {}

  // Returns the project's pages by position, each with an empty node list.
  [[nodiscard]] std::expected<std::vector<domain::WikiPage>, ServiceError> list_by_project(
      std::string_view project_id) const;
  // Returns the same pages, each with its nodes; the first page that cannot be read fails it.
  [[nodiscard]] std::expected<std::vector<domain::WikiPage>, ServiceError>
  list_by_project_with_nodes(std::string_view project_id) const;
  [[nodiscard]] std::expected<domain::WikiPage, ServiceError> get_by_id(std::string_view id) const;
  // Creates a page with the trimmed title after its last sibling (position 0 at the least);
  // refuses an empty title with "title cannot be empty" and a project that does not exist with
  // "not found". The parent is not looked up.
  [[nodiscard]] std::expected<domain::WikiPage, ServiceError> create(
      std::string_view project_id, const std::optional<std::string>& parent_page_id,
      std::string_view title) const;
  // Gives the page the trimmed title.
  [[nodiscard]] std::expected<void, ServiceError> rename(std::string_view id,
                                                         std::string_view title) const;
  // Removes the page and every page below it, the page itself first; pages already gone are
  // passed over, and any other failure stops the removal there. Each page removed releases the
  // attachments its content embedded.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;
  // Returns the records whose rich text mentions the page.
  [[nodiscard]] std::expected<std::vector<Backlink>, ServiceError> backlinks(
      std::string_view page_id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
