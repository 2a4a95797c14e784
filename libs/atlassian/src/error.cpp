#include "tessel/atlassian/error.hpp"

#include <fmt/format.h>

namespace tessel::atlassian {
namespace {

std::string_view product(LinkKind kind) { return kind == LinkKind::kJira ? "Jira" : "Confluence"; }

struct Display {
  std::string operator()(const AtlassianError::NotALink&) const {
    return "not a recognized Confluence or Jira link";
  }
  std::string operator()(const AtlassianError::MissingCredentials& error) const {
    return fmt::format(
        "{} credentials not configured \u2014 add your email and {} API token in Settings",
        product(error.kind), product(error.kind));
  }
  std::string operator()(const AtlassianError::Unauthorized&) const {
    return "authentication failed \u2014 check your Atlassian email and API token in Settings";
  }
  std::string operator()(const AtlassianError::NotFound&) const {
    return "not found \u2014 check the link and your account's access";
  }
  std::string operator()(const AtlassianError::Status& error) const {
    return fmt::format("Atlassian API returned status {}", error.code);
  }
  std::string operator()(const AtlassianError::Http& error) const { return error.text; }
  std::string operator()(const AtlassianError::Parse& error) const {
    return fmt::format("parse {} response: {}", product(error.kind), error.source.display());
  }
};

}  // namespace

std::string AtlassianError::display() const { return std::visit(Display{}, value()); }

}  // namespace tessel::atlassian
