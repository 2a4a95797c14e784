/*
 * Turns a settings error into one line of text by visiting its variant. The two wrapping kinds
 * call display again on the error they hold, so the text runs from the outer step to the cause, as
 * in "persisting defaults: replacing <path>: <cause>".
 */
#include "tessel/settings/error.hpp"

#include <fmt/format.h>

#include "tessel/store/error.hpp"

namespace tessel::settings {

std::string SettingsError::display() const {
  struct Display {
    std::string operator()(const Io& io) const {
      // An own message replaces the system's text: once the temporary names run out, the cause
      // reads "no free temporary file name".
      const std::string cause =
          io.own_message.empty() ? io.source.display() : std::string(io.own_message);
      return fmt::format("{} {}: {}", io.op, store::display_path(io.path), cause);
    }
    std::string operator()(const Decode& decode) const {
      return fmt::format("{}: {}", store::display_path(decode.path), decode.source.display());
    }
    std::string operator()(const Encode& encode) const {
      return fmt::format("encoding settings: {}", encode.source.display());
    }
    std::string operator()(const Invalid& invalid) const { return invalid.message; }
    std::string operator()(const PersistDefaults& persist) const {
      return fmt::format("persisting defaults: {}", persist.inner->display());
    }
    std::string operator()(const KeepUndecodable& keep) const {
      return fmt::format("keeping a copy of the undecodable settings: {}", keep.inner->display());
    }
  };
  return std::visit(Display{}, value());
}

}  // namespace tessel::settings
