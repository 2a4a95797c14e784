// Backlinks: the records whose rich text mentions a wiki page, each with the project it belongs
// to. The search goes through the listings of the whole workspace on every call (the stores decode
// only the files that changed and hand out only the records that mention the page) and changes
// nothing; only a failing project listing fails it, while any other listing that fails counts as
// empty and a project whose home cannot be fetched is passed over.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/service/error.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service {

// The project a backlink comes from, named as it was at the time of the search.
struct SourceProject {
  std::string id;
  std::string name;
  bool operator==(const SourceProject&) const = default;
};

// What a task backlink knows of the task's project: none (no project id), the listed project,
// or only the id of a project that no longer exists.
struct TaskProject {
  struct None {
    bool operator==(const None&) const = default;
  };
  struct Known {
    std::string id;
    std::string name;
    bool operator==(const Known&) const = default;
  };
  struct Unknown {
    std::string id;
    bool operator==(const Unknown&) const = default;
  };
  using Variant = std::variant<None, Known, Unknown>;
  Variant value;
  bool operator==(const TaskProject&) const = default;
};

// One record that mentions the page.
struct Backlink {
  struct Page {
    std::string id;
    std::string title;
    SourceProject project;
    bool operator==(const Page&) const = default;
  };
  struct Meeting {
    std::string id;
    std::string title;
    SourceProject project;
    bool operator==(const Meeting&) const = default;
  };
  // Through its description or its content.
  struct Topic {
    std::string id;
    std::string name;
    SourceProject project;
    bool operator==(const Topic&) const = default;
  };
  // Through one of its messages.
  struct Thread {
    std::string thread_id;
    std::string name;
    std::string topic_id;
    std::string topic_name;
    SourceProject project;
    bool operator==(const Thread&) const = default;
  };
  struct Task {
    std::string id;
    std::string title;
    TaskProject project;
    bool operator==(const Task&) const = default;
  };
  struct Standup {
    std::string day;
    SourceProject project;
    bool operator==(const Standup&) const = default;
  };
  // The project's own content.
  struct Home {
    SourceProject project;
    bool operator==(const Home&) const = default;
  };
  using Variant = std::variant<Page, Meeting, Topic, Thread, Task, Standup, Home>;
  Variant value;
  bool operator==(const Backlink&) const = default;
};

namespace backlinks {

// Returns the records that mention the page `page_id`: per project in the listing's order its
// pages (not the page itself), meeting notes, topics each followed by its mentioning threads,
// standups and its own content; then every task.
[[nodiscard]] std::expected<std::vector<Backlink>, ServiceError> backlinks(
    const store::Repositories& repositories, std::string_view page_id);

}  // namespace backlinks
}  // namespace tessel::service
