/*
 * Turns store errors into text for people, putting the path before the cause where an error
 * carries one.
 */
#include "tessel/store/error.hpp"

#include <fmt/format.h>

#include "tessel/base/utf8.hpp"

namespace tessel::store {

// Paths may hold bytes that are not valid UTF-8. The result is for showing only, as after a
// replacement it no longer names the file.
std::string display_path(std::string_view path) {
  return base::utf8::replace_invalid_sequences(path);
}

std::string StoreError::display() const {
  struct Visitor {
    std::string operator()(const NotFound&) const { return "not found"; }
    std::string operator()(const AlreadyExists&) const { return "already exists"; }
    std::string operator()(const Refused& refused) const { return refused.refusal.display(); }
    std::string operator()(const Io& io) const {
      return fmt::format("{}: {}", display_path(io.path), io.source.display());
    }
    std::string operator()(const Decode& decode) const {
      return fmt::format("{}: {}", display_path(decode.path), decode.source.display());
    }
    std::string operator()(const Encode& encode) const {
      return fmt::format("{}: {}", display_path(encode.path), encode.source.display());
    }
  };
  // Every alternative needs an overload in Visitor; a new error kind without one does not compile.
  return std::visit(Visitor{}, value());
}

}  // namespace tessel::store
