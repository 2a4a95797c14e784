/*
 * Builds a set of linked records by passing each through its store and keeping the returned copy.
 * `Writer` runs `write_project` for each plan, then `write_globals` for the records that need
 * finished projects; the free functions build content trees without touching a store. Later steps
 * take ids and titles from `workspace_`, so the order of calls matters: a record must exist before
 * it is linked, and each creation moves counting ids on, which changes later files.
 */
#include "support/workspace.hpp"

#include <string>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/domain/day.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/raw_json.hpp"

namespace tessel::store::testing {
namespace {

using domain::Closed;
using domain::ContextType;
using domain::Node;
using domain::NodeList;
using gocompat::json::GoAny;
using time::GoTime;

constexpr std::int64_t kStart = 1'709'540'100;  // 2024-03-04T09:15:00+01:00
constexpr std::int32_t kCet = 3600;

// The seconds count from the epoch and do not shift with `offset`, which only says in which zone
// the instant is written.
GoTime local(std::int64_t seconds, std::int32_t offset = kCet) {
  return GoTime{seconds, 0, offset};
}

Node node(std::string id, std::string type, std::optional<std::string> parent_id,
          std::string context_id, std::string_view context_type,
          std::optional<GoAny::Object> content, GoTime at) {
  Node result;
  result.id = std::move(id);
  result.type = std::move(type);
  result.parent_id = std::move(parent_id);
  result.context_id = std::move(context_id);
  result.context_type = Closed<ContextType>(std::string(context_type));
  result.content = std::move(content);
  result.created_at = at;
  result.updated_at = at;
  return result;
}

// The content tree of a record of `context_type` ("wiki", "meeting", "project", "standup"): a
// block holding one content group of rich text, a paragraph of `text` with a bold mark and, when
// `mentioned` names a wiki page, a mention of it.
NodeList content_tree(const std::string& context_id, std::string_view context_type,
                      std::string text, const std::optional<domain::WikiPage>& mentioned = {}) {
  // The mention is appended after the text, so a paragraph has one child or two. It takes copies
  // of the page's id and title, and a later change of the title would not reach it.
  GoAny::Array inline_nodes{
      GoAny::object({{"marks", GoAny::array({GoAny::object({{"type", GoAny::string("bold")}})})},
                     {"text", GoAny::string(std::move(text))},
                     {"type", GoAny::string("urn:hd:node:rtt:text")}})};
  if (mentioned) {
    inline_nodes.push_back(
        GoAny::object({{"id", GoAny::string(mentioned->id)},
                       {"title", GoAny::string(mentioned->title)},
                       {"type", GoAny::string("urn:hd:node:rtt:wiki-mention")}}));
  }
  GoAny::Object paragraph{{"type", GoAny::string("urn:hd:node:rtt:paragraph")},
                          {"children", GoAny::array(std::move(inline_nodes))}};
  const std::string prefix = "urn:hd:node:" + std::string(context_type);
  // Node ids are made from the record's id, which draws nothing from the id source. A record `7`
  // of type `wiki` gets the node `block-7` of type `urn:hd:node:wiki-block`.
  const std::string block_id = "block-" + context_id;
  NodeList nodes;
  nodes.emplace_back(node(block_id, prefix + "-block", std::nullopt, context_id, context_type,
                          std::nullopt, local(kStart)));
  // The group names the block as its parent and is made 30 seconds after it. The block has no
  // parent and no content, so the text sits in the group alone.
  nodes.emplace_back(
      node("group-" + context_id, prefix + "-content-group", block_id, context_id, context_type,
           GoAny::Object{{"nodes", GoAny::array({GoAny::object(paragraph)})}}, local(kStart + 30)));
  nodes.back()->position = 1;
  return nodes;
}

// A topic's content: one question node.
NodeList question(const std::string& topic_id, std::string text) {
  NodeList nodes;
  nodes.emplace_back(node("question-" + topic_id, "urn:hd:node:question", std::nullopt, topic_id,
                          "topic",
                          GoAny::Object{{"conclusion", GoAny::string("")},
                                        {"question", GoAny::string(std::move(text))},
                                        {"thread", GoAny::array()}},
                          local(kStart)));
  nodes.back()->actor_id = "actor-of-" + topic_id;
  return nodes;
}

// One project's worth of records.
struct ProjectPlan {
  std::string name;
  // Goes into the content trees, a topic name and a question, so each of them meets the same
  // special characters.
  std::string theme;
};

// Good for one run: `write` moves the collected records out at its end. The stores are held by
// reference and must outlive the writer.
class Writer {
 public:
  explicit Writer(const Stores& stores) : stores_(stores) {}

  std::expected<Workspace, StoreError> write() {
    const ProjectPlan plans[] = {
        {"Harbour redesign", "the <quay> & \"pier\" lighting"},
        {"Quarterly planning", "Q2 budget \u2014 \u00e9quipe Nord"},
        {"Garden club", "\u82b1\u58c7 and compost"},
    };
    // The first error returns at once; nothing here removes the records already written.
    for (const ProjectPlan& plan : plans) TESSEL_TRY_VOID(write_project(plan));
    TESSEL_TRY_VOID(write_globals());
    return std::move(workspace_);
  }

 private:
  std::expected<void, StoreError> write_project(const ProjectPlan& plan) {
    domain::Project project;
    project.name = plan.name;
    project.sections = std::vector<Closed<domain::ProjectSection>>{
        Closed<domain::ProjectSection>("wiki"), Closed<domain::ProjectSection>("topics")};
    // `create` returns the record as stored, with the id that the next calls need, and this
    // replaces the local one. The same pattern is used for the other records.
    TESSEL_TRY(project, stores_.projects().create(std::move(project)));
    const std::string& id = project.id;
    // Returns the saved tree, not the project, so the change time is repeated on the local copy
    // below. Without that, `workspace_` would keep the time from `create`.
    TESSEL_TRY(project.nodes,
               stores_.projects().save_nodes(id, content_tree(id, "project", "About " + plan.theme),
                                             local(kStart + 60)));
    project.updated_at = local(kStart + 60);
    // Pushed as a copy, because `id` refers into `project` and the calls below still use it.
    workspace_.projects.push_back(project);

    // The wiki comes first: meetings and topics refer to `workspace_.wiki_pages.back()`, which
    // must by then be this project's child page.
    TESSEL_TRY_VOID(write_wiki(id, plan));
    TESSEL_TRY_VOID(write_meetings(id, plan));
    TESSEL_TRY_VOID(write_actors(id));
    TESSEL_TRY_VOID(write_standups(id, plan));
    TESSEL_TRY_VOID(write_deadlines(id));
    return write_topics(id, plan);
  }

  std::expected<void, StoreError> write_wiki(const std::string& project_id,
                                             const ProjectPlan& plan) {
    domain::WikiPage home;
    home.project_id = project_id;
    home.title = "Home";
    home.position = 1024;
    // Stored before the child page, which needs this id for its `parent_page_id`.
    TESSEL_TRY(home, stores_.wiki().create(std::move(home)));
    TESSEL_TRY(home.nodes, stores_.wiki().save_nodes(
                               home.id, content_tree(home.id, "wiki", "Welcome to " + plan.theme),
                               std::nullopt));
    domain::WikiPage child;
    child.project_id = project_id;
    child.parent_page_id = home.id;
    child.title = "Decisions";
    child.position = -5;
    TESSEL_TRY(child, stores_.wiki().create(std::move(child)));
    workspace_.wiki_pages.push_back(std::move(home));
    // The child has to be the last page pushed, since `back()` is how later steps find it.
    workspace_.wiki_pages.push_back(std::move(child));
    return {};
  }

  std::expected<void, StoreError> write_meetings(const std::string& project_id,
                                                 const ProjectPlan& plan) {
    const std::pair<std::string, GoTime> notes[] = {
        {"Kick-off", local(1'708'939'800)},
        {"Review of " + plan.name, GoTime{1'710'162'000, 500'000'000, kCet}},
    };
    for (const auto& [title, date] : notes) {
      domain::MeetingNote note;
      note.project_id = project_id;
      note.title = title;
      note.date = date;
      TESSEL_TRY(note, stores_.meetings().create(std::move(note)));
      // Follows `create` because the tree's node ids are made from the note's id. The mention
      // points at the project's `Decisions` page.
      TESSEL_TRY(note.nodes, stores_.meetings().save_nodes(
                                 note.id,
                                 content_tree(note.id, "meeting", "Agreed: " + plan.theme,
                                              workspace_.wiki_pages.back()),
                                 local(kStart + 120)));
      note.updated_at = local(kStart + 120);
      workspace_.meetings.push_back(std::move(note));
    }
    return {};
  }

  std::expected<void, StoreError> write_actors(const std::string& project_id) {
    domain::Actor lead;
    lead.project_id = project_id;
    lead.name = "Ana";
    lead.last_name = "Ferreira-Lindqvist";
    lead.attributes = domain::AttributeMap{{"hours", GoAny::number(12.5)},
                                           {"role", GoAny::string("lead")},
                                           {"remote", GoAny::boolean(true)}};
    TESSEL_TRY(lead, stores_.actors().create(std::move(lead)));
    domain::Actor helper;
    helper.project_id = project_id;
    helper.name = "bob";
    TESSEL_TRY(helper, stores_.actors().create(std::move(helper)));
    // Added in a second write, so this actor goes through `create` and `update`; the copy kept is
    // the one from `update`.
    helper.last_name = "Okafor";
    TESSEL_TRY(helper, stores_.actors().update(std::move(helper)));
    workspace_.actors.push_back(std::move(lead));
    workspace_.actors.push_back(std::move(helper));
    return {};
  }

  std::expected<void, StoreError> write_standups(const std::string& project_id,
                                                 const ProjectPlan& plan) {
    for (const char* day : {"2024-03-01", "2024-03-04"}) {
      domain::Standup standup;
      standup.project_id = project_id;
      standup.day = domain::Day::unchecked(day);
      TESSEL_TRY(standup, stores_.standups().create(std::move(standup)));
      TESSEL_TRY(standup.nodes,
                 stores_.standups().save_nodes(
                     standup.id, content_tree(standup.id, "standup", "Blocked on " + plan.theme)));
      // `save_nodes` returns only the tree, so the whole record is read again to pick up what else
      // the save may have changed.
      TESSEL_TRY(standup, stores_.standups().get_by_id(standup.id));
      workspace_.standups.push_back(std::move(standup));
    }
    return {};
  }

  std::expected<void, StoreError> write_deadlines(const std::string& project_id) {
    domain::Deadline launch;
    launch.project_id = project_id;
    launch.name = "Launch";
    // The two deadlines use offsets other than `kCet`: two hours here, zero for the draft.
    launch.date = GoTime{1'714'489'200, 0, 7200};
    launch.description = "Everything \"done\" by then";
    TESSEL_TRY(launch, stores_.deadlines().create(std::move(launch)));
    domain::Deadline draft;
    draft.project_id = project_id;
    draft.name = "Draft";
    draft.date = GoTime{1'718'323'200, 0, 0};
    TESSEL_TRY(draft, stores_.deadlines().create(std::move(draft)));
    TESSEL_TRY(draft, stores_.deadlines().set_done(draft.id, true));
    workspace_.deadlines.push_back(std::move(launch));
    workspace_.deadlines.push_back(std::move(draft));
    return {};
  }

  std::expected<void, StoreError> write_topics(const std::string& project_id,
                                               const ProjectPlan& plan) {
    domain::Topic topic;
    topic.project_id = project_id;
    topic.name = "Open question: " + plan.theme;
    topic.description = "Line one\nLine two\twith a tab";
    topic.state = Closed<domain::TopicState>("open");
    TESSEL_TRY(topic, stores_.topics().create(std::move(topic)));
    // Links the topic to the project's child page. The title repeats the one given in `write_wiki`
    // and has to be changed along with it.
    domain::TopicLink link;
    link.topic_id = topic.id;
    link.resource_id = workspace_.wiki_pages.back().id;
    link.resource_type = Closed<domain::TopicLinkType>("wiki");
    link.resource_title = "Decisions";
    TESSEL_TRY_VOID(stores_.topics().add_link(link));
    TESSEL_TRY_VOID(stores_.topics().save_description_nodes(
        topic.id,
        gocompat::json::RawJson(
            R"({"type": "doc", "content": [{"type": "paragraph", "text": "<b>&</b>"}]})")));
    TESSEL_TRY(topic.nodes,
               stores_.topics().save_nodes(
                   topic.id, question(topic.id, "Which option for " + plan.theme + "?"),
                   local(kStart + 180)));
    // The link and the description nodes were saved without taking a result, so the topic is read
    // again rather than patched by hand.
    TESSEL_TRY(topic, stores_.topics().get_by_id(topic.id));
    // A copy, since the threads below still need `topic.id`.
    workspace_.topics.push_back(topic);

    for (const char* name : {"Lighting options", "Costs"}) {
      domain::Thread thread;
      thread.topic_id = topic.id;
      thread.name = name;
      TESSEL_TRY(thread, stores_.threads().create(std::move(thread)));
      for (const auto& [body, author] :
           {std::pair<std::string, std::optional<std::string>>{"I prefer the warm ones.", "Ana"},
            std::pair<std::string, std::optional<std::string>>{
                R"({"type":"doc","content":[{"type":"text","text":"Agreed \u00fc"}]})",
                std::nullopt}}) {
        domain::Message message;
        message.thread_id = thread.id;
        message.body = body;
        message.author = author;
        TESSEL_TRY(message, stores_.messages().create(std::move(message)));
        workspace_.messages.push_back(std::move(message));
      }
      workspace_.threads.push_back(std::move(thread));
    }
    return {};
  }

  std::expected<void, StoreError> write_globals() {
    for (const char* name : {"Waiting", "In review"}) {
      TESSEL_TRY(domain::Status status, stores_.statuses().create(domain::Status{"", name}));
      workspace_.statuses.push_back(std::move(status));
    }
    // Refers into `workspace_.projects`, which must not grow or be moved while this name is in
    // use.
    const std::string& first_project = workspace_.projects.front().id;
    TESSEL_TRY(domain::TaskGroup group,
               stores_.task_groups().create(domain::TaskGroup{"", first_project, "Electrical"}));
    workspace_.task_groups.push_back(group);
    TESSEL_TRY(domain::TaskGroup other, stores_.task_groups().create(domain::TaskGroup{
                                            "", workspace_.projects.back().id, "Beds"}));
    workspace_.task_groups.push_back(std::move(other));

    for (const domain::Project& project : workspace_.projects) {
      domain::Task task;
      task.project_id = project.id;
      task.title = "Order parts for " + project.name;
      task.priority = Closed<domain::TaskPriority>("high");
      // `group` belongs to the first project, so only that project's task gets it; a task of
      // another project would point into a foreign group.
      task.group_id = project.id == first_project ? std::optional(group.id) : std::nullopt;
      task.status_id = workspace_.statuses.front().id;
      task.attributes = domain::AttributeMap{{"estimate", GoAny::number(2)}};
      TESSEL_TRY(task, stores_.tasks().create(std::move(task)));
      domain::Task follow_up;
      follow_up.project_id = project.id;
      follow_up.title = "Check the delivery";
      follow_up.depends_on = {task.id};
      follow_up.started_at = local(kStart + 3600);
      TESSEL_TRY(follow_up, stores_.tasks().create(std::move(follow_up)));
      // The checklist goes in by its own call because `create` stores an empty one. The function
      // gets the current items and returns the full new list.
      TESSEL_TRY_VOID(stores_.tasks().update_checklist(
          follow_up.id,
          [](std::vector<domain::ChecklistItem> items)
              -> std::expected<std::vector<domain::ChecklistItem>, StoreError> {
            items.push_back({"item-1", "Count the boxes", true});
            items.push_back({"item-2", "Sign the note", false});
            return items;
          }));
      // Fetches the checklist and the new change time, which the local copy lacks.
      TESSEL_TRY(follow_up, stores_.tasks().get_by_id(follow_up.id));
      workspace_.tasks.push_back(std::move(task));
      workspace_.tasks.push_back(std::move(follow_up));
    }

    domain::Reminder reminder;
    reminder.project_id = first_project;
    reminder.context_id = workspace_.tasks.front().id;
    reminder.context_type = Closed<ContextType>("task");
    reminder.message = "Call the supplier";
    reminder.trigger_at = local(1'710'921'600);
    TESSEL_TRY(reminder, stores_.reminders().create(std::move(reminder)));
    workspace_.reminders.push_back(std::move(reminder));
    domain::Reminder loose;
    loose.message = "Water the plants";
    // The same seconds as the first reminder with another offset: one instant written in two
    // zones. This reminder has no project and no context.
    loose.trigger_at = GoTime{1'710'921'600, 0, 0};
    loose.dismissed = true;
    TESSEL_TRY(loose, stores_.reminders().create(std::move(loose)));
    workspace_.reminders.push_back(std::move(loose));
    return {};
  }

  const Stores& stores_;
  Workspace workspace_;
};

}  // namespace

std::shared_ptr<clock::FixedClock> workspace_clock() {
  // A new clock for each call starts again at `kStart`; a shared one would go on from where the
  // last run stopped. The times passed to `save_nodes` are fixed and do not come from it.
  return std::make_shared<clock::FixedClock>(GoTime{kStart, 0, kCet}, 1'500'000'000);
}

std::expected<Workspace, StoreError> write_workspace(const Stores& stores) {
  return Writer(stores).write();
}

}  // namespace tessel::store::testing
