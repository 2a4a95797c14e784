// The transfer records of projects, meeting notes, actors and wiki pages, with their conversions
// from the stored records. Each conversion takes the record by value and moves every member over
// unchanged; content-node lists become `NodeDtoList`s at every depth.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tessel/domain/actor.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/dto/nodes.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::content {

struct ProjectDto {
  Text id;
  Text name;
  Text image_data_url;  // empty when the project has no image
  std::optional<Text> deadline_id;
  std::optional<std::vector<Text>> sections;  // the section words as stored; absent: no selection
  NodeDtoList nodes;
  GoTime created_at;
  GoTime updated_at;

  static ProjectDto from(domain::Project project);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &ProjectDto::id), field("name", &ProjectDto::name),
        field("imageDataUrl", &ProjectDto::image_data_url, kOmitWhenEmpty),
        field("deadlineId", &ProjectDto::deadline_id, kOmitWhenAbsent),
        field("sections", &ProjectDto::sections, kNullWhenAbsent),
        field("nodes", &ProjectDto::nodes, kOmitWhenEmpty),
        field("createdAt", &ProjectDto::created_at), field("updatedAt", &ProjectDto::updated_at));
  }
};

struct MeetingNoteDto {
  Text id;
  Text project_id;
  Text title;
  GoTime date;
  GoTime created_at;
  GoTime updated_at;
  NodeDtoList nodes;

  static MeetingNoteDto from(domain::MeetingNote note);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &MeetingNoteDto::id), field("projectId", &MeetingNoteDto::project_id),
        field("title", &MeetingNoteDto::title), field("date", &MeetingNoteDto::date),
        field("createdAt", &MeetingNoteDto::created_at),
        field("updatedAt", &MeetingNoteDto::updated_at),
        field("nodes", &MeetingNoteDto::nodes, kOmitWhenEmpty));
  }
};

struct ActorDto {
  Text id;
  Text project_id;
  Text name;
  Text last_name;
  std::optional<FreeFormMap> attributes;  // absent and empty are sent apart: null and {}
  GoTime created_at;
  GoTime updated_at;

  static ActorDto from(domain::Actor actor);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &ActorDto::id), field("projectId", &ActorDto::project_id),
        field("name", &ActorDto::name), field("lastName", &ActorDto::last_name),
        field("attributes", &ActorDto::attributes, kNullWhenAbsent),
        field("createdAt", &ActorDto::created_at), field("updatedAt", &ActorDto::updated_at));
  }
};

// One node type of the built-in node-definition table.
struct NodeDefinitionDto {
  Text node_type;  // the node-type URN
  Text label;
  Text icon;
  // The context words in which a node of the type may be created without a parent ("*" for
  // every context); absent when the definition sets no restriction.
  std::optional<std::vector<Text>> context_types;
  std::vector<Text> allowed_children;
  FreeFormMap default_content;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("type", &NodeDefinitionDto::node_type), field("label", &NodeDefinitionDto::label),
        field("icon", &NodeDefinitionDto::icon),
        field("contextTypes", &NodeDefinitionDto::context_types, kNullWhenAbsent),
        field("allowedChildren", &NodeDefinitionDto::allowed_children),
        field("defaultContent", &NodeDefinitionDto::default_content));
  }
};

struct WikiPageDto {
  Text id;
  Text project_id;
  std::optional<Text> parent_page_id;  // absent for a top-level page
  Text title;
  std::int64_t position = 0;
  GoTime created_at;
  GoTime updated_at;
  NodeDtoList nodes;

  static WikiPageDto from(domain::WikiPage page);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &WikiPageDto::id), field("projectId", &WikiPageDto::project_id),
        field("parentPageId", &WikiPageDto::parent_page_id, kOmitWhenAbsent),
        field("title", &WikiPageDto::title), field("position", &WikiPageDto::position),
        field("createdAt", &WikiPageDto::created_at), field("updatedAt", &WikiPageDto::updated_at),
        field("nodes", &WikiPageDto::nodes, kOmitWhenEmpty));
  }
};

}  // namespace tessel::dto::content
