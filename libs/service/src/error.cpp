/*
 * Turns a service error into the one line of text shown for it, whichever kind of failure it
 * holds.
 */
#include "tessel/service/error.hpp"

#include <fmt/format.h>

namespace tessel::service {

ServiceError ServiceError::unknown_context_type(std::string_view word) {
  return invalid(fmt::format("unknown context type: {}", word));
}

// The visitor has no catch-all, so a new kind of error does not compile until it is given its text
// here.
std::string ServiceError::display() const {
  struct Visitor {
    std::string operator()(const Invalid& invalid) const { return invalid.text; }
    std::string operator()(const NullNode& null_node) const {
      return fmt::format("the nodes of {} {} hold a null entry", null_node.context.word(),
                         null_node.id);
    }
    std::string operator()(const Store& failure) const { return failure.error.display(); }
    std::string operator()(const Io& io) const {
      return fmt::format("{}: {}", store::display_path(io.path), io.source.display());
    }
  };
  return std::visit(Visitor{}, value());
}

}  // namespace tessel::service
