// Content contexts: the records that own a content tree (wiki pages, meeting notes, tasks,
// projects, topics and standups), named by a context type and the record's id. This is the only
// place where the node service reaches the owning record: it reads the record's flat node list,
// writes it back, and makes sure a wiki page or meeting note exists before its tree is edited.
//
// Nothing here locks: the node service holds the context's record key around each
// read-change-write.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/service/error.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service::contexts {

using time::GoTime;

// A context's nodes as the node service works on them: the stored list in order, without null
// entries, each node with an empty "children".
using WorkingList = std::vector<domain::Node>;

// Returns the context's working list; empty when the owning record does not exist. A stored null
// entry fails with ServiceError::NullNode; nested "children" of a stored node are dropped.
[[nodiscard]] std::expected<WorkingList, ServiceError> load(const store::Repositories& repositories,
                                                            std::string_view context_id,
                                                            domain::ContextType context);

// Creates the wiki page or meeting note `context_id` (titled with its id, in `project_id`) when it
// does not exist; refuses every other context type with "unknown context type: {word}".
[[nodiscard]] std::expected<void, ServiceError> ensure(const store::Repositories& repositories,
                                                       std::string_view context_id,
                                                       domain::ContextType context,
                                                       std::string_view project_id);

// Writes `nodes` as the context's node list and returns the list as stored. `changed_at`, when
// given, becomes the record's change time for wiki pages, meeting notes, projects and topics;
// standups stamp their own, and a task is rewritten whole through its update. A missing record
// fails with the store's "not found".
[[nodiscard]] std::expected<domain::NodeList, ServiceError> persist(
    const store::Repositories& repositories, std::string_view context_id,
    domain::ContextType context, WorkingList nodes, const std::optional<GoTime>& changed_at);

}  // namespace tessel::service::contexts
