// The notes of one meeting of a project.
#pragma once

#include <string>
#include <utility>

#include "tessel/domain/node.hpp"

namespace tessel::domain {

struct MeetingNote {
  std::string id;
  std::string project_id;
  std::string title;
  GoTime date;  // when the meeting took place
  GoTime created_at;
  GoTime updated_at;
  NodeList nodes;

  // Replaces the note's content tree; nothing else changes.
  void set_nodes(NodeList replacement) { nodes = std::move(replacement); }

  bool operator==(const MeetingNote&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &MeetingNote::id), field("projectId", &MeetingNote::project_id),
        field("title", &MeetingNote::title), field("date", &MeetingNote::date),
        field("createdAt", &MeetingNote::created_at), field("updatedAt", &MeetingNote::updated_at),
        field("nodes", &MeetingNote::nodes, kOmitWhenEmpty));
  }
};

}  // namespace tessel::domain
