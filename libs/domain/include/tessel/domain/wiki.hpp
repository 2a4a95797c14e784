// A page of a project's wiki, placed in the page tree by its parent and its position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tessel/domain/node.hpp"

namespace tessel::domain {

struct WikiPage {
  std::string id;
  std::string project_id;
  std::optional<std::string> parent_page_id;  // absent for a top-level page
  std::string title;
  std::int64_t position = 0;  // the order among sibling pages
  GoTime created_at;
  GoTime updated_at;
  NodeList nodes;

  // Replaces the page's content tree; nothing else changes.
  void set_nodes(NodeList replacement) { nodes = std::move(replacement); }

  bool operator==(const WikiPage&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &WikiPage::id), field("projectId", &WikiPage::project_id),
        field("parentPageId", &WikiPage::parent_page_id, kOmitWhenAbsent),
        field("title", &WikiPage::title), field("position", &WikiPage::position),
        field("createdAt", &WikiPage::created_at), field("updatedAt", &WikiPage::updated_at),
        field("nodes", &WikiPage::nodes, kOmitWhenEmpty));
  }
};

}  // namespace tessel::domain
