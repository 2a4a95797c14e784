// The members of the two REST lookup replies that a preview uses, read with the compatible codec:
// member names match exactly or by its case fold, other members are ignored, and a missing or
// null member reads as empty. These records are only ever read.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::atlassian {

// Something with a display name: an issue status, an issue type, a Confluence space.
struct Named {
  std::string name;

  bool operator==(const Named&) const = default;

  static constexpr auto json_fields() {
    return gocompat::json::record_fields(gocompat::json::field("name", &Named::name));
  }
};

// Something known by its key: a Jira project.
struct Keyed {
  std::string key;

  bool operator==(const Keyed&) const = default;

  static constexpr auto json_fields() {
    return gocompat::json::record_fields(gocompat::json::field("key", &Keyed::key));
  }
};

struct JiraFields {
  std::string summary;
  Named status;
  Named issuetype;
  Keyed project;

  bool operator==(const JiraFields&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("summary", &JiraFields::summary), field("status", &JiraFields::status),
        field("issuetype", &JiraFields::issuetype), field("project", &JiraFields::project));
  }
};

// The Jira issue lookup's reply.
struct JiraResponse {
  std::string key;
  JiraFields fields;

  bool operator==(const JiraResponse&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("key", &JiraResponse::key),
                                         field("fields", &JiraResponse::fields));
  }
};

// The Confluence content lookup's reply.
struct ConfluenceResponse {
  std::string title;
  Named space;

  bool operator==(const ConfluenceResponse&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("title", &ConfluenceResponse::title),
                                         field("space", &ConfluenceResponse::space));
  }
};

}  // namespace tessel::atlassian
