// A demonstration project as data: its records in tables, and its documents as blocks of text and
// mentions that name the deadline or reminder they point at. seed_project walks the tables in the
// order the records must be written; mentions take their dates from the record they name, so a
// mention always shows the same day or instant as that record.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/stores.hpp"
#include "tessel/time/time.hpp"

namespace tessel::seeder::plan {

// One inline part of a paragraph.
struct Part {
  enum class Kind : std::uint8_t { kText, kBold, kItalic, kCode, kDeadline, kReminder, kActor };

  // A literal stands for plain text, so a paragraph reads as its words.
  Part(const char* plain) : kind(Kind::kText), text(plain) {}
  Part(Kind part_kind, std::string part_text, std::string mention_message = {})
      : kind(part_kind), text(std::move(part_text)), message(std::move(mention_message)) {}

  Kind kind;
  std::string text;     // the text; for a mention the id of the record it names
  std::string message;  // a reminder mention's own text
};

[[nodiscard]] inline Part bold(std::string text) { return {Part::Kind::kBold, std::move(text)}; }
[[nodiscard]] inline Part italic(std::string text) {
  return {Part::Kind::kItalic, std::move(text)};
}
[[nodiscard]] inline Part code(std::string text) { return {Part::Kind::kCode, std::move(text)}; }
// A mention of the deadline `id` of the same project.
[[nodiscard]] inline Part deadline(std::string id) {
  return {Part::Kind::kDeadline, std::move(id)};
}
// A mention of the reminder `id` of the same project, shown with `message`.
[[nodiscard]] inline Part reminder(std::string id, std::string message) {
  return {Part::Kind::kReminder, std::move(id), std::move(message)};
}
// The mention of the rider-app team's backend lead.
[[nodiscard]] inline Part otto() { return {Part::Kind::kActor, ""}; }

// One block of a document.
struct Block {
  enum class Kind : std::uint8_t { kHeading, kParagraph, kQuote, kBullets, kOrdered };

  Kind kind;
  int level = 0;                   // a heading's level
  std::vector<Part> parts;         // a paragraph's parts
  std::vector<std::string> items;  // a list's items; a heading's or quote's one text
};

using Document = std::vector<Block>;

[[nodiscard]] inline Block h1(std::string text) { return {Block::Kind::kHeading, 1, {}, {text}}; }
[[nodiscard]] inline Block h2(std::string text) { return {Block::Kind::kHeading, 2, {}, {text}}; }
[[nodiscard]] inline Block h3(std::string text) { return {Block::Kind::kHeading, 3, {}, {text}}; }
[[nodiscard]] inline Block p(std::vector<Part> parts) {
  return {Block::Kind::kParagraph, 0, std::move(parts), {}};
}
[[nodiscard]] inline Block quote(std::string text) { return {Block::Kind::kQuote, 0, {}, {text}}; }
[[nodiscard]] inline Block bullets(std::vector<std::string> items) {
  return {Block::Kind::kBullets, 0, {}, std::move(items)};
}
[[nodiscard]] inline Block ordered(std::vector<std::string> items) {
  return {Block::Kind::kOrdered, 0, {}, std::move(items)};
}

struct Actor {
  std::string id;
  std::string name;
  std::string last_name;
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct Deadline {
  std::string id;
  std::string name;
  int day = 0;  // days from now
  std::string description;
};

struct Task {
  std::string id;
  std::string title;
  std::optional<int> started_day;
  std::optional<int> done_day;
  Document document;  // none: the task keeps no nodes
};

struct WikiPage {
  std::string id;
  std::string title;
  std::optional<std::string> parent_page_id;
  std::int64_t position = 0;
  Document document;
};

struct Meeting {
  std::string id;
  std::string title;
  int day = 0;
  Document document;
};

struct Reminder {
  std::string id;
  std::string message;
  domain::ContextType context_type;
  std::string context_id;
  int day = 0;
};

struct Link {
  domain::TopicLinkType type;
  std::string resource_id;
  std::string resource_title;
};

struct Topic {
  std::string id;
  std::string name;
  Document description;
  std::vector<Link> links;
};

struct Message {
  std::string author;
  std::string body;
};

struct Thread {
  std::string id;
  std::string topic_id;
  std::string name;
  std::vector<Message> messages;
};

struct Project {
  std::string id;
  std::string name;
  std::string summary;  // the one paragraph of the project's own document
  std::string main_deadline_id;
  std::vector<Actor> actors;
  std::vector<Deadline> deadlines;
  std::vector<Task> tasks;
  std::vector<WikiPage> wiki_pages;
  std::vector<Meeting> meetings;
  std::vector<Reminder> reminders;
  std::vector<Topic> topics;
  std::vector<Thread> threads;
};

// The two demonstration projects.
[[nodiscard]] Project rider_app();
[[nodiscard]] Project marketing();

// Writes `project` through the stores, kind by kind, with every date `now` plus its days.
[[nodiscard]] std::expected<void, store::StoreError> seed_project(const store::Stores& stores,
                                                                  const Project& project,
                                                                  const time::GoTime& now);

}  // namespace tessel::seeder::plan
