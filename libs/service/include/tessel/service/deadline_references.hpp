// Deadline references: the wiki pages, meeting notes and topics whose content nodes mention a
// deadline. The search goes through each project's listings on every call (each under its store's
// lock; the stores decode only the files that changed and hand out only the records that match)
// and changes nothing; only a failing project listing or a null entry in a record's nodes fails
// it, while any other listing that fails counts as empty.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/mentions.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/service/error.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service::deadline_references {

// One record that mentions the deadline.
struct DeadlineReference {
  domain::ContextType kind;
  std::string id;
  std::string title;  // a topic's name
  bool operator==(const DeadlineReference&) const = default;
};

using domain::MentionSearch;

// Walks `nodes` depth first (a node's own rich text, then its child nodes, then its next sibling)
// and stops at the first mention of the deadline `deadline_id` or the first null entry.
[[nodiscard]] MentionSearch mentions(const domain::NodeList& nodes, std::string_view deadline_id);

// Returns the records that mention the deadline `deadline_id` (not looked up), one entry per
// record: project by project in the project order, within a project the wiki pages, then the
// meeting notes, then the topics, each in its listing order. A null entry in a record's nodes
// fails the search with the null-node error of its kind and id.
[[nodiscard]] std::expected<std::vector<DeadlineReference>, ServiceError> find(
    const store::Repositories& repositories, std::string_view deadline_id);

}  // namespace tessel::service::deadline_references
