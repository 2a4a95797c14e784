// The records inside a project folder whose content tree the file store replaces in place
// (meeting notes, topics, wiki pages) offer set_nodes; WithNodes names that capability.
#pragma once

#include <concepts>
#include <utility>

#include "tessel/domain/node.hpp"

namespace tessel::domain {

template <typename Record>
concept WithNodes = requires(Record& record, NodeList nodes) {
  { record.set_nodes(std::move(nodes)) } -> std::same_as<void>;
};

}  // namespace tessel::domain
