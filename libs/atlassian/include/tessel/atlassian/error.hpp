// AtlassianError, every way in which a link preview can fail. Its display text is what the page
// shows when a preview is refused, so the texts are exact. None of them carries the e-mail address
// or a token.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tessel/atlassian/link.hpp"
#include "tessel/base/error.hpp"
#include "tessel/gocompat/json/error.hpp"

namespace tessel::atlassian {

// The cases of AtlassianError.
struct AtlassianErrorCases {
  struct NotALink {
    bool operator==(const NotALink&) const = default;
  };
  struct MissingCredentials {
    LinkKind kind;
    bool operator==(const MissingCredentials&) const = default;
  };
  struct Unauthorized {
    bool operator==(const Unauthorized&) const = default;
  };
  struct NotFound {
    bool operator==(const NotFound&) const = default;
  };
  struct Status {
    std::uint16_t code;
    bool operator==(const Status&) const = default;
  };
  // The exchange itself failed; the text is the HTTP client's own.
  struct Http {
    std::string text;
    bool operator==(const Http&) const = default;
  };
  struct Parse {
    LinkKind kind;
    gocompat::json::Error source;
    bool operator==(const Parse&) const = default;
  };
  using Variant =
      std::variant<NotALink, MissingCredentials, Unauthorized, NotFound, Status, Http, Parse>;
};

class [[nodiscard]] AtlassianError : public base::ErrorOf<AtlassianErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static AtlassianError not_a_link() { return AtlassianError(NotALink{}); }
  static AtlassianError missing_credentials(LinkKind kind) {
    return AtlassianError(MissingCredentials{kind});
  }
  static AtlassianError unauthorized() { return AtlassianError(Unauthorized{}); }
  static AtlassianError not_found() { return AtlassianError(NotFound{}); }
  static AtlassianError status(std::uint16_t code) { return AtlassianError(Status{code}); }
  static AtlassianError http(std::string text) { return AtlassianError(Http{std::move(text)}); }
  static AtlassianError parse(LinkKind kind, gocompat::json::Error source) {
    return AtlassianError(Parse{kind, std::move(source)});
  }

  // Returns the text the page shows, for example
  // "authentication failed — check your Atlassian email and API token in Settings".
  std::string display() const;
};

}  // namespace tessel::atlassian
