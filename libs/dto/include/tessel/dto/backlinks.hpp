// The answer of the wiki backlink search: one `BacklinkDto` per record whose rich text mentions a
// page, of seven kinds, each written as one object whose first key "kind" names the kind and
// whose last key "project" names the project that holds the source. A task's project is told
// apart as known, unknown (deleted) or none.
#pragma once

#include <array>
#include <string_view>
#include <variant>

#include "tessel/dto/page_values.hpp"

namespace tessel::dto::content {

struct SourceProjectDto {
  Text id;
  Text name;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &SourceProjectDto::id),
                                         field("name", &SourceProjectDto::name));
  }
};

// The project of a task source, written as {"state": …} with the state's own keys.
struct TaskProjectDto {
  // The task names no project.
  struct None {};
  // The task's project exists.
  struct Known {
    Text id;
    Text name;
  };
  // The task's project id names no project any more.
  struct Unknown {
    Text id;
  };

  static constexpr std::array<std::string_view, 3> kStates = {"none", "known", "unknown"};

  std::variant<None, Known, Unknown> state;
};

WriteResult write_value(Compact& compact, const TaskProjectDto& project);

struct BacklinkDto {
  struct Page {
    Text id;
    Text title;
    SourceProjectDto project;
  };
  struct Meeting {
    Text id;
    Text title;
    SourceProjectDto project;
  };
  struct Topic {
    Text id;
    Text name;
    SourceProjectDto project;
  };
  struct Thread {
    Text thread_id;
    Text name;
    Text topic_id;
    Text topic_name;
    SourceProjectDto project;
  };
  struct Task {
    Text id;
    Text title;
    TaskProjectDto project;
  };
  struct Standup {
    Text day;  // the standup's day text
    SourceProjectDto project;
  };
  // The project's own content.
  struct Home {
    SourceProjectDto project;
  };

  static constexpr std::array<std::string_view, 7> kKinds = {"page", "meeting", "topic", "thread",
                                                             "task", "standup", "home"};

  std::variant<Page, Meeting, Topic, Thread, Task, Standup, Home> source;
};

WriteResult write_value(Compact& compact, const BacklinkDto& backlink);

}  // namespace tessel::dto::content

// The codec writes these through the writers declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::content::TaskProjectDto> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::content::TaskProjectDto& value) {
    return tessel::dto::content::write_value(compact, value);
  }
};

template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::content::BacklinkDto> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::content::BacklinkDto& value) {
    return tessel::dto::content::write_value(compact, value);
  }
};
