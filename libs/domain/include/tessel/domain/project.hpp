// A project, stored as project.json in the project's own folder (whose name is the project's id).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"

namespace tessel::domain {

struct Project {
  std::string id;
  std::string name;
  std::string image_data_url;  // the project image as a data URL
  std::optional<std::string> deadline_id;
  // The sections the project shows, as stored words (not normalised on reading); absent when
  // the file holds null or lacks the key.
  std::optional<std::vector<Closed<ProjectSection>>> sections;
  NodeList nodes;
  GoTime created_at;
  GoTime updated_at;

  bool operator==(const Project&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Project::id), field("name", &Project::name),
        field("imageDataUrl", &Project::image_data_url, kOmitWhenEmpty),
        field("deadlineId", &Project::deadline_id, kOmitWhenAbsent),
        field("sections", &Project::sections, kNullWhenAbsent),
        field("nodes", &Project::nodes, kOmitWhenEmpty), field("createdAt", &Project::created_at),
        field("updatedAt", &Project::updated_at));
  }
};

}  // namespace tessel::domain
