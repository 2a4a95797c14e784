/*
 * Holds the table of content node types: how each is labelled, where it may stand and what content
 * it starts with. The table is built by defaults() on the first call of all() and kept unchanged
 * from then on; find() looks a type up in it. A caller passes the definition it found to
 * allows_root or allows_child to learn whether a placement is permitted. The two checks read an
 * empty list in opposite ways: no root contexts means no restriction, no allowed children means
 * none are accepted.
 */
#include "tessel/service/registry.hpp"

#include <algorithm>

namespace tessel::service::registry {
namespace {

using domain::ContextType;
using gocompat::json::GoAny;
using Words = std::vector<std::string>;

// Short forms for the default values below. Called without an argument, text() gives an empty
// string, which is a present value and differs from the null used for an unanswered choice.
GoAny text(std::string value = {}) { return GoAny::string(std::move(value)); }
GoAny number(double value) { return GoAny::number(value); }
GoAny empty_array() { return GoAny::array(); }

// The children a paragraph or a rich-text heading accepts. The attachment embed is among them
// although it has no definition of its own.
Words inline_set() {
  // Since the attachment embed has no table entry, allows_child accepts it under a paragraph while
  // find() returns null for it. Code that looks up each accepted child must handle that null.
  return {"urn:hd:node:rtt:text",
          "urn:hd:node:rtt:hard-break",
          "urn:hd:node:rtt:meeting-mention",
          "urn:hd:node:rtt:actor-mention",
          "urn:hd:node:rtt:deadline-mention",
          "urn:hd:node:rtt:reminder-mention",
          "urn:hd:node:rtt:link-preview",
          "urn:hd:node:rtt:link-chip",
          "urn:hd:node:rtt:wiki-mention",
          "urn:hd:node:rtt:task-mention",
          "urn:hd:node:rtt:topic-mention",
          "urn:hd:node:rtt:attachment-embed"};
}

// The children a list item or a blockquote accepts.
Words block_set() {
  // Inline text is not in this set, so a list item or blockquote holds text through a block such
  // as a paragraph. Lists are in it, so nesting can repeat: bullet list, list item, bullet list
  // and so on.
  return {"urn:hd:node:rtt:paragraph",       "urn:hd:node:rtt:heading",
          "urn:hd:node:rtt:bullet-list",     "urn:hd:node:rtt:ordered-list",
          "urn:hd:node:rtt:blockquote",      "urn:hd:node:rtt:code-block",
          "urn:hd:node:rtt:horizontal-rule", "urn:hd:node:rtt:markdown-file",
          "urn:hd:node:rtt:todo-list"};
}

// Stored as an absent root_contexts, which allows_root accepts for every context.
constexpr std::nullopt_t kAnyContext = std::nullopt;

}  // namespace

// Builds one table entry. The lists are taken by value and moved in, while the default values are
// copied, because the elements of an initializer_list are const.
NodeDefinition def(
    std::string_view type, std::string_view label, std::string_view icon,
    std::optional<std::vector<std::string>> root_contexts,
    std::vector<std::string> allowed_children,
    std::initializer_list<std::pair<std::string_view, gocompat::json::GoAny>> default_content) {
  NodeDefinition definition{.type = std::string(type),
                            .label = std::string(label),
                            .icon = std::string(icon),
                            .root_contexts = std::move(root_contexts),
                            .allowed_children = std::move(allowed_children),
                            .default_content = {}};
  for (const auto& [key, value] : default_content) {
    // If a key is given twice, the later value wins.
    definition.default_content.insert_or_assign(std::string(key), value);
  }
  return definition;
}

// Makes the two linked entries of one context: a block whose root list holds only that context's
// word, and the group that is the block's one allowed child. The group's empty root list does not
// bar it from the root, as allows_root treats it like kAnyContext; its empty child list does make
// allows_child refuse every type.
std::pair<NodeDefinition, NodeDefinition> block_and_group(std::string_view block_type,
                                                          std::string_view block_label,
                                                          ContextType context,
                                                          std::string_view group_type) {
  return {def(block_type, block_label, "layout", Words{std::string(context.word())},
              Words{std::string(group_type)}, {}),
          def(group_type, "Content Group", "align-left", Words{}, {}, {{"nodes", empty_array()}})};
}

std::vector<NodeDefinition> defaults() {
  std::vector<NodeDefinition> table;
  // Five contexts give 10 entries, followed by 4 plain nodes, 22 "rtt" nodes and the question: 37.
  // A different count would still work, as the reserve only avoids reallocation.
  table.reserve(37);
  const auto add_context = [&](std::string_view block_type, std::string_view block_label,
                               ContextType context, std::string_view group_type) {
    auto [block, group] = block_and_group(block_type, block_label, context, group_type);
    table.push_back(std::move(block));
    table.push_back(std::move(group));
  };
  add_context("urn:hd:node:wiki-block", "Wiki Block", ContextType::kWiki,
              "urn:hd:node:wiki-content-group");
  add_context("urn:hd:node:standup-block", "Standup Block", ContextType::kStandup,
              "urn:hd:node:standup-content-group");
  add_context("urn:hd:node:meeting-block", "Meeting Block", ContextType::kMeeting,
              "urn:hd:node:meeting-content-group");
  add_context("urn:hd:node:task-block", "Task Block", ContextType::kTask,
              "urn:hd:node:task-content-group");
  add_context("urn:hd:node:project-block", "Project Block", ContextType::kProject,
              "urn:hd:node:project-content-group");

  const auto add = [&](NodeDefinition definition) { table.push_back(std::move(definition)); };
  // Labels are not unique: this node and "urn:hd:node:rtt:text" are both "Text", and the two
  // headings share a label as well. Only the type string identifies an entry, and the plain and
  // "rtt" forms accept different children.
  add(def("urn:hd:node:text", "Text", "type", kAnyContext,
          {"urn:hd:node:text", "urn:hd:node:heading", "urn:hd:node:checklist",
           "urn:hd:node:radiobutton"},
          {{"body", text()}}));
  add(def("urn:hd:node:heading", "Heading", "heading", kAnyContext,
          {"urn:hd:node:text", "urn:hd:node:checklist"}, {{"level", number(2)}, {"text", text()}}));
  add(def("urn:hd:node:checklist", "Checklist Item", "check", kAnyContext, {},
          {{"checked", GoAny::boolean(false)}, {"label", text()}}));
  // Nothing is selected at first: null is neither of the two options.
  add(def("urn:hd:node:radiobutton", "Y/N", "toggle-left", kAnyContext, {},
          {{"label", text()},
           {"options", GoAny::array({text("Yes"), text("No")})},
           {"selected", GoAny::null()}}));
  add(def("urn:hd:node:rtt:paragraph", "Paragraph", "align-left", kAnyContext, inline_set(), {}));
  add(def("urn:hd:node:rtt:heading", "Heading", "heading", kAnyContext, inline_set(),
          {{"level", number(2)}}));
  add(def("urn:hd:node:rtt:text", "Text", "type", kAnyContext, {},
          {{"marks", empty_array()}, {"text", text()}}));
  add(def("urn:hd:node:rtt:bullet-list", "Bullet List", "list", kAnyContext,
          {"urn:hd:node:rtt:list-item"}, {}));
  add(def("urn:hd:node:rtt:ordered-list", "Ordered List", "list-ordered", kAnyContext,
          {"urn:hd:node:rtt:list-item"}, {{"start", number(1)}}));
  add(def("urn:hd:node:rtt:list-item", "List Item", "list", kAnyContext, block_set(), {}));
  add(def("urn:hd:node:rtt:blockquote", "Blockquote", "quote", kAnyContext, block_set(), {}));
  // Accepts plain text nodes only, so the hard breaks and mentions that a paragraph takes are
  // refused here.
  add(def("urn:hd:node:rtt:code-block", "Code Block", "code", kAnyContext, {"urn:hd:node:rtt:text"},
          {{"language", text()}}));
  add(def("urn:hd:node:rtt:hard-break", "Hard Break", "corner-down-left", kAnyContext, {}, {}));
  add(def("urn:hd:node:rtt:horizontal-rule", "Horizontal Rule", "minus", kAnyContext, {}, {}));
  add(def("urn:hd:node:rtt:todo-list", "Checklist", "list-checks", kAnyContext,
          {"urn:hd:node:rtt:todo-item"}, {}));
  add(def("urn:hd:node:rtt:todo-item", "Checklist item", "square", kAnyContext,
          {"urn:hd:node:rtt:paragraph"}, {{"checked", GoAny::boolean(false)}}));
  add(def("urn:hd:node:rtt:meeting-mention", "Meeting Mention", "calendar", kAnyContext, {},
          {{"id", text()}, {"title", text()}}));
  add(def("urn:hd:node:rtt:actor-mention", "Actor Mention", "user", kAnyContext, {},
          {{"id", text()}, {"lastName", text()}, {"name", text()}}));
  add(def("urn:hd:node:rtt:deadline-mention", "Deadline Mention", "alarm-clock", kAnyContext, {},
          {{"date", text()}, {"id", text()}, {"name", text()}}));
  add(def("urn:hd:node:rtt:reminder-mention", "Reminder Mention", "bell", kAnyContext, {},
          {{"dismissed", GoAny::boolean(false)},
           {"id", text()},
           {"message", text()},
           {"triggerAt", text()}}));
  add(def("urn:hd:node:rtt:markdown-file", "Markdown file", "file-text", kAnyContext, {},
          {{"path", text()}}));
  add(def("urn:hd:node:rtt:link-preview", "Link Preview", "link", kAnyContext, {},
          {{"previewType", text()},
           {"status", text()},
           {"subtitle", text()},
           {"title", text()},
           {"url", text()}}));
  add(def("urn:hd:node:rtt:link-chip", "Link Chip", "link", kAnyContext, {}, {{"url", text()}}));
  add(def("urn:hd:node:rtt:wiki-mention", "Wiki Mention", "file-text", kAnyContext, {},
          {{"id", text()}, {"title", text()}}));
  add(def("urn:hd:node:rtt:task-mention", "Task Mention", "check-square", kAnyContext, {},
          {{"id", text()}, {"title", text()}}));
  add(def("urn:hd:node:rtt:topic-mention", "Topic Mention", "message-circle", kAnyContext, {},
          {{"id", text()}, {"name", text()}}));
  // The one entry that spells its context as a literal; it must equal the word() of the context it
  // is meant for, or allows_root will not match it.
  add(def("urn:hd:node:question", "Question", "help-circle", Words{"topic"}, {},
          {{"conclusion", text()}, {"question", text()}, {"thread", empty_array()}}));
  return table;
}

const std::vector<NodeDefinition>& all() {
  // A function-local static is initialised once, even when several threads make the first call.
  // The table is const afterwards, so references and pointers into it stay valid.
  static const std::vector<NodeDefinition> definitions = defaults();
  return definitions;
}

// Compares the full type string and returns null for an unknown type. The result points into the
// shared table, so the caller must not free it.
const NodeDefinition* find(std::string_view type) {
  const auto& table = all();
  const auto found = std::ranges::find(table, type, &NodeDefinition::type);
  return found == table.end() ? nullptr : &*found;
}

bool allows_root(const NodeDefinition& definition, ContextType context) {
  // The missing list is tested first, because the search below dereferences it.
  if (!definition.root_contexts || definition.root_contexts->empty()) return true;
  return std::ranges::any_of(*definition.root_contexts, [&](const std::string& word) {
    // A list of {"topic"} passes only for the context with that word, while one containing "*"
    // passes for all.
    return word == "*" || word == context.word();
  });
}

bool allows_child(const NodeDefinition& parent, std::string_view child_type) {
  // Exact match with no wildcard: "*" has no special meaning here. A checklist item, with its
  // empty list, accepts no child.
  return std::ranges::find(parent.allowed_children, child_type) != parent.allowed_children.end();
}

}  // namespace tessel::service::registry
