/*
 * Writes a backlink and a task's project as JSON objects, each a union told apart by a tag. The
 * tag goes first, looked up by the index of the active alternative, and std::visit then picks the
 * overload that adds that alternative's own members to the same open object. The object is ended
 * only after those members are in.
 */
#include "tessel/dto/backlinks.hpp"

#include <type_traits>

#include "tessel/base/expected.hpp"

namespace tessel::dto::content {
namespace {

// Writes the members of one backlink kind after its "kind", "project" last.
WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Page& page) {
  TESSEL_TRY_VOID(object.field("id", page.id));
  TESSEL_TRY_VOID(object.field("title", page.title));
  return object.field("project", page.project);
}

WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Meeting& meeting) {
  TESSEL_TRY_VOID(object.field("id", meeting.id));
  TESSEL_TRY_VOID(object.field("title", meeting.title));
  return object.field("project", meeting.project);
}

WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Topic& topic) {
  TESSEL_TRY_VOID(object.field("id", topic.id));
  TESSEL_TRY_VOID(object.field("name", topic.name));
  return object.field("project", topic.project);
}

// The identifier goes out as "threadId" here, where pages, meetings, topics and tasks use "id";
// the topic's id and name travel along flat, not as a nested object.
WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Thread& thread) {
  TESSEL_TRY_VOID(object.field("threadId", thread.thread_id));
  TESSEL_TRY_VOID(object.field("name", thread.name));
  TESSEL_TRY_VOID(object.field("topicId", thread.topic_id));
  TESSEL_TRY_VOID(object.field("topicName", thread.topic_name));
  return object.field("project", thread.project);
}

WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Task& task) {
  TESSEL_TRY_VOID(object.field("id", task.id));
  TESSEL_TRY_VOID(object.field("title", task.title));
  return object.field("project", task.project);
}

WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Standup& standup) {
  TESSEL_TRY_VOID(object.field("day", standup.day));
  return object.field("project", standup.project);
}

WriteResult write_source(gocompat::json::Struct& object, const BacklinkDto::Home& home) {
  return object.field("project", home.project);
}

// Nothing follows the tag in this case, but the overload has to exist because std::visit needs a
// call that compiles for each alternative.
WriteResult write_state(gocompat::json::Struct&, const TaskProjectDto::None&) { return {}; }

WriteResult write_state(gocompat::json::Struct& object, const TaskProjectDto::Known& known) {
  TESSEL_TRY_VOID(object.field("id", known.id));
  return object.field("name", known.name);
}

WriteResult write_state(gocompat::json::Struct& object, const TaskProjectDto::Unknown& unknown) {
  return object.field("id", unknown.id);
}

}  // namespace

WriteResult write_value(Compact& compact, const TaskProjectDto& project) {
  gocompat::json::Struct object = compact.write_struct();
  // The variant's index selects the word, so kStates has to list its words in the order of the
  // variant's alternatives.
  TESSEL_TRY_VOID(object.field("state", Text(TaskProjectDto::kStates[project.state.index()])));
  TESSEL_TRY_VOID(std::visit([&object](const auto& state) { return write_state(object, state); },
                             project.state));
  return object.end();
}

WriteResult write_value(Compact& compact, const BacklinkDto& backlink) {
  gocompat::json::Struct object = compact.write_struct();
  // As with kStates, kKinds has to keep the variant's order. A new kind needs a word there, a
  // write_source overload here and a variant in build_shape in descriptions.cpp.
  TESSEL_TRY_VOID(object.field("kind", Text(BacklinkDto::kKinds[backlink.source.index()])));
  TESSEL_TRY_VOID(std::visit([&object](const auto& source) { return write_source(object, source); },
                             backlink.source));
  return object.end();
}

}  // namespace tessel::dto::content
