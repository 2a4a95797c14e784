/*
 * Writes one demonstration project through the stores, table by table. ProjectSeeder turns each
 * row into a domain record, with row days counted from one shared `now`, and writes a record
 * before those that carry its id. Document content goes through DocumentBuilder, which turns
 * blocks into rich-text nodes and looks mentions up in the project's tables rather than in the
 * stores, so a page may mention a record that is written later. A store error ends the run and
 * leaves the records written so far in place; only a failed read of the project, while linking its
 * main deadline, is passed over.
 */
#include "project_plan.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/seeder/record_parts.hpp"
#include "tessel/seeder/rich_text.hpp"

namespace tessel::seeder::plan {
namespace {

using domain::Closed;
using domain::ContextType;
using store::StoreError;

// Returns the outcome of a store call whose value seeding does not need.
template <typename T>
std::expected<void, StoreError> outcome(std::expected<T, StoreError> result) {
  // Moving the whole result makes error() an rvalue, so the error is moved out instead of copied.
  if (!result) return std::unexpected(std::move(result).error());
  return {};
}

// Turns the project's documents into rich-text nodes, resolving mentions against its tables.
class DocumentBuilder {
 public:
  // Both arguments are kept as references, so the project and `now` must outlive the builder.
  DocumentBuilder(const Project& project, const time::GoTime& now) : project_(project), now_(now) {}

  // Gives one node per block in the same order; an empty document gives an empty list. The
  // parameter is the plan's list of blocks, while seeder::Document is the list of finished nodes.
  seeder::Document build(const Document& document) const {
    seeder::Document nodes;
    nodes.reserve(document.size());
    for (const Block& block : document) nodes.push_back(build(block));
    return nodes;
  }

 private:
  // Headings and quotes read items.front(), which is undefined on an empty list, so such a block
  // must hold its one text; h1, h2, h3 and quote supply it. A paragraph leaves the switch and is
  // built from its parts below.
  GoAny build(const Block& block) const {
    switch (block.kind) {
      case Block::Kind::kHeading:
        return heading(block.items.front(), block.level);
      case Block::Kind::kQuote:
        return bq(block.items.front());
      case Block::Kind::kBullets:
        return list(kBulletList, block.items);
      case Block::Kind::kOrdered:
        return list(kOrderedList, block.items);
      case Block::Kind::kParagraph:
        break;
    }
    // Parts become inline nodes in order with nothing put between them, so spaces and commas must
    // be in the parts' own text.
    std::vector<GoAny> parts;
    parts.reserve(block.parts.size());
    for (const Part& part : block.parts) parts.push_back(build(part));
    return paragraph(std::move(parts));
  }

  GoAny build(const Part& part) const {
    switch (part.kind) {
      case Part::Kind::kText:
        return tt(part.text);
      case Part::Kind::kBold:
        return marked(part.text, "bold");
      case Part::Kind::kItalic:
        return marked(part.text, "italic");
      case Part::Kind::kCode:
        return marked(part.text, "code");
      case Part::Kind::kActor:
        // The part's text is not read, because the actor mention has fixed contents; that is why
        // its helper passes an empty string.
        return actor_mention();
      case Part::Kind::kDeadline:
        // The first row with the id wins and supplies both name and date. A deadline with day 14
        // is shown as the day fourteen days after `now`, through the same days_from call that
        // dates its record.
        for (const Deadline& deadline : project_.deadlines) {
          if (deadline.id == part.text) {
            return dl_mention(deadline.id, deadline.name, iso_date(days_from(now_, deadline.day)));
          }
        }
        // With no matching row the part ends up as plain text showing the raw id, so building a
        // document never reports an error.
        break;
      case Part::Kind::kReminder:
        // Only the instant comes from the row; the wording is the mention's own and may be shorter
        // than the reminder's stored message.
        for (const Reminder& reminder : project_.reminders) {
          if (reminder.id == part.text) {
            return rem_mention(reminder.id, part.message,
                               days_from(now_, reminder.day).format_rfc3339());
          }
        }
        break;
    }
    // A mention of a record the project does not hold; the tests keep the tables free of them.
    return tt(part.text);
  }

  // References, not copies: the tables must not change while documents are being built.
  const Project& project_;
  const time::GoTime& now_;
};

// Seeds the project in the order its records depend on each other.
class ProjectSeeder {
 public:
  ProjectSeeder(const store::Stores& stores, const Project& project, const time::GoTime& now)
      : stores_(stores), project_(project), now_(now), documents_(project, now) {}

  // Runs the steps one after another and returns the first error. Nothing here removes what
  // earlier steps wrote.
  std::expected<void, StoreError> run() {
    TESSEL_TRY_VOID(seed_project_record());
    for (const Actor& actor : project_.actors) TESSEL_TRY_VOID(seed(actor));
    for (const Deadline& deadline : project_.deadlines) TESSEL_TRY_VOID(seed(deadline));
    // The project and its main deadline name each other, so the project is first created without
    // the link, and the link is set once the deadlines exist.
    TESSEL_TRY_VOID(link_main_deadline());
    for (const Task& task : project_.tasks) TESSEL_TRY_VOID(seed(task));
    // Pages are written in table order, so a parent must be listed above its children to exist
    // before them.
    for (const WikiPage& page : project_.wiki_pages) TESSEL_TRY_VOID(seed(page));
    for (const Meeting& meeting : project_.meetings) TESSEL_TRY_VOID(seed(meeting));
    // Reminders name the record they belong to by id, so they follow the tasks, pages and
    // meetings.
    for (const Reminder& reminder : project_.reminders) TESSEL_TRY_VOID(seed(reminder));
    // Topics link to records of the kinds above, and threads in turn carry the id of their topic,
    // which fixes the order of these last two steps.
    for (const Topic& topic : project_.topics) TESSEL_TRY_VOID(seed(topic));
    for (const Thread& thread : project_.threads) TESSEL_TRY_VOID(seed(thread));
    return {};
  }

 private:
  domain::NodeList nodes_of(std::string_view id, ContextType kind, const Document& document) {
    // Both node type words are derived from the kind: a kind whose word is "task" gives
    // "task-block" and "task-content-group".
    const std::string word(kind.word());
    return content_nodes(id, kind, word + "-block", word + "-content-group",
                         documents_.build(document), now_);
  }

  std::expected<void, StoreError> seed_project_record() {
    domain::Project record;
    record.id = project_.id;
    record.name = project_.name;
    TESSEL_TRY_VOID(stores_.projects().create(std::move(record)));
    // c_str() is needed because a plain Part is made from a C string only; the Part copies the
    // text, so no pointer into the project is kept.
    const Document summary = {p({project_.summary.c_str()})};
    return outcome(stores_.projects().save_nodes(
        project_.id, nodes_of(project_.id, ContextType::kProject, summary), std::nullopt));
  }

  std::expected<void, StoreError> seed(const Actor& actor) {
    domain::Actor record;
    record.id = actor.id;
    record.project_id = project_.id;
    record.name = actor.name;
    record.last_name = actor.last_name;
    domain::AttributeMap attributes;
    for (const auto& [key, value] : actor.attributes) {
      // If a key is repeated in the row, its last value is kept.
      attributes.insert_or_assign(key, GoAny::string(value));
    }
    record.attributes = std::move(attributes);
    return outcome(stores_.actors().create(std::move(record)));
  }

  std::expected<void, StoreError> seed(const Deadline& deadline) {
    domain::Deadline record;
    record.id = deadline.id;
    record.project_id = project_.id;
    record.name = deadline.name;
    record.date = days_from(now_, deadline.day);
    record.description = deadline.description;
    return outcome(stores_.deadlines().create(std::move(record)));
  }

  // A project that cannot be read back keeps no main deadline; seeding goes on.
  std::expected<void, StoreError> link_main_deadline() {
    // The stored record is read back and only its deadline id changed, so the update returns the
    // other fields as they were read.
    auto record = stores_.projects().get_by_id(project_.id);
    if (!record) return {};
    record->deadline_id = project_.main_deadline_id;
    // Only the read is forgiven; a failed update still ends the run.
    return outcome(stores_.projects().update(std::move(*record)));
  }

  std::expected<void, StoreError> seed(const Task& task) {
    domain::Task record;
    record.id = task.id;
    record.project_id = project_.id;
    record.title = task.title;
    // A day that is not set leaves the time untouched. A row with -7 and -2 was started a week ago
    // and finished two days ago; one with -5 and no second day is still open.
    if (task.started_day) record.started_at = days_from(now_, *task.started_day);
    if (task.done_day) record.done_at = days_from(now_, *task.done_day);
    TESSEL_TRY_VOID(stores_.tasks().create(std::move(record)));
    // Returning here keeps the task free of nodes; nodes_of would produce a block and a group even
    // for an empty document.
    if (task.document.empty()) return {};
    // The record was moved into create(), so it is read back before the nodes are added. Unlike
    // the main deadline link, a failed read here is an error.
    TESSEL_TRY(domain::Task stored, stores_.tasks().get_by_id(task.id));
    stored.nodes = nodes_of(task.id, ContextType::kTask, task.document);
    return outcome(stores_.tasks().update(std::move(stored)));
  }

  std::expected<void, StoreError> seed(const WikiPage& page) {
    domain::WikiPage record;
    record.id = page.id;
    record.project_id = project_.id;
    record.parent_page_id = page.parent_page_id;
    record.title = page.title;
    record.position = page.position;
    TESSEL_TRY_VOID(stores_.wiki().create(std::move(record)));
    // Saved even when the document is empty, in which case the group node holds an empty array.
    return outcome(stores_.wiki().save_nodes(
        page.id, nodes_of(page.id, ContextType::kWiki, page.document), std::nullopt));
  }

  std::expected<void, StoreError> seed(const Meeting& meeting) {
    domain::MeetingNote record;
    record.id = meeting.id;
    record.project_id = project_.id;
    record.title = meeting.title;
    record.date = days_from(now_, meeting.day);
    TESSEL_TRY_VOID(stores_.meetings().create(std::move(record)));
    return outcome(stores_.meetings().save_nodes(
        meeting.id, nodes_of(meeting.id, ContextType::kMeeting, meeting.document), std::nullopt));
  }

  std::expected<void, StoreError> seed(const Reminder& reminder) {
    domain::Reminder record;
    record.id = reminder.id;
    record.project_id = project_.id;
    record.context_id = reminder.context_id;
    // The kind and the id form one reference and must describe the same record; nothing here
    // compares them.
    record.context_type = Closed<ContextType>::from(reminder.context_type);
    record.message = reminder.message;
    record.trigger_at = days_from(now_, reminder.day);
    return outcome(stores_.reminders().create(std::move(record)));
  }

  // A topic is written afresh, so a second run leaves it with its demonstration links only.
  std::expected<void, StoreError> seed(const Topic& topic) {
    domain::Topic record;
    record.id = topic.id;
    record.project_id = project_.id;
    record.name = topic.name;
    TESSEL_TRY_VOID(stores_.topics().create(std::move(record)));
    // A description is stored as one JSON text, not as the block and group nodes used for pages,
    // meetings and tasks.
    TESSEL_TRY_VOID(stores_.topics().save_description_nodes(
        topic.id, description_nodes(documents_.build(topic.description))));
    for (const Link& link : topic.links) {
      domain::TopicLink record_link;
      record_link.topic_id = topic.id;
      record_link.resource_id = link.resource_id;
      record_link.resource_type = Closed<domain::TopicLinkType>::from(link.type);
      // The title is taken from the link row, not looked up, so renaming the linked record means
      // editing this text too.
      record_link.resource_title = link.resource_title;
      TESSEL_TRY_VOID(stores_.topics().add_link(std::move(record_link)));
    }
    return {};
  }

  std::expected<void, StoreError> seed(const Thread& thread) {
    domain::Thread record;
    record.id = thread.id;
    record.topic_id = thread.topic_id;
    record.name = thread.name;
    TESSEL_TRY_VOID(stores_.threads().create(std::move(record)));
    for (const Message& entry : thread.messages) {
      // message() takes the body before the author, the reverse of the fields in Message; both are
      // strings, so a swap would still compile.
      TESSEL_TRY_VOID(stores_.messages().create(message(thread.id, entry.body, entry.author)));
    }
    return {};
  }

  const store::Stores& stores_;
  const Project& project_;
  const time::GoTime& now_;
  DocumentBuilder documents_;
};

}  // namespace

std::expected<void, StoreError> seed_project(const store::Stores& stores, const Project& project,
                                             const time::GoTime& now) {
  // The seeder lives only for this expression, so the references it holds stay valid throughout
  // the run.
  return ProjectSeeder(stores, project, now).run();
}

}  // namespace tessel::seeder::plan
