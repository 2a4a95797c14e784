/*
 * Finds the attachment ids that rich text embeds and turns the difference between two states into
 * reference changes. Node trees and parsed documents are walked for embeds, and the ids come back
 * sorted and without duplicates, except for message bodies, which keep document order and repeats.
 * The before-and-after comparisons depend on that sorting. Reference changes go through the
 * caller's reconciler one id at a time; a failure is printed to stderr and the remaining ids are
 * still handled.
 */
#include "tessel/service/attachments.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <set>

#include "tessel/domain/rich_text.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::service::attachments {
namespace {

using gocompat::json::GoAny;
namespace rich_text = domain::rich_text;

// Calls `take` with each id embedded in the document that starts at `start`, in document order.
template <typename Take>
void for_each_embed(const GoAny* start, std::string_view children_key, std::string_view embed_type,
                    Take&& take) {
  for (const GoAny& object : rich_text::objects(start, children_key)) {
    // Dereferenced without a test, so this relies on rich_text::objects handing out JSON objects
    // only.
    const GoAny::Object& members = *object.as_object();
    const auto type = members.find("type");
    // An object whose type, attrs or attachmentId is missing, of the wrong kind or empty is passed
    // over by itself; the walk goes on with the next one.
    if (type == members.end() || !type->second.as_string() ||
        *type->second.as_string() != embed_type) {
      continue;
    }
    const auto attrs = members.find("attrs");
    if (attrs == members.end() || attrs->second.as_object() == nullptr) continue;
    const auto id = attrs->second.as_object()->find("attachmentId");
    if (id == attrs->second.as_object()->end() || !id->second.as_string() ||
        id->second.as_string()->empty()) {
      continue;
    }
    take(*id->second.as_string());
  }
}

// Adds to `into` without clearing it, so that callers can gather many nodes into one set. Absent
// content, or content without a "nodes" member, adds nothing.
void embeds_of_content(const std::optional<domain::AttributeMap>& content,
                       std::set<std::string>& into) {
  if (!content) return;
  const auto document = content->find("nodes");
  if (document == content->end()) return;
  for_each_embed(&document->second, rich_text::kNodeChildren, kNodeEmbed,
                 [&](std::string_view id) { into.emplace(id); });
}

// Calls `visit` with every node of `nodes` and of the lists below them.
template <typename Visit>
void for_each_node(const domain::NodeList& nodes, Visit&& visit) {
  // The lists still to visit wait on an explicit stack, so a deep tree does not use up the call
  // stack. The order is not document order: for a (child c) and b (child d) it is a, b, d, c,
  // which is harmless here because the callers collect into sets. The stack holds pointers into
  // the tree, so `visit` must not change it.
  std::vector<const domain::NodeList*> lists{&nodes};
  while (!lists.empty()) {
    const domain::NodeList* list = lists.back();
    lists.pop_back();
    for (const auto& node : *list) {
      if (!node) continue;
      visit(*node);
      if (!node->children.empty()) lists.push_back(&node->children);
    }
  }
}

// A node of another type adds nothing itself, but for_each_node still descends into its children,
// so a group nested below it is found.
void embeds_of_reconciled(const domain::Node& node, std::set<std::string>& into) {
  if (is_reconciled_group(node.type)) embeds_of_content(node.content, into);
}

// std::ranges::set_difference needs both lists sorted the same way, which attachment_ids provides
// by reading them out of a std::set. From {a, b, c} without {b} it leaves {a, c}.
std::vector<std::string> difference(const std::vector<std::string>& from,
                                    const std::vector<std::string>& without) {
  std::vector<std::string> left;
  std::ranges::set_difference(from, without, std::back_inserter(left));
  return left;
}

}  // namespace

// The match is on the exact string. Only nodes of these types count for held_ids, whereas
// embedded_ids counts the content of nodes of any type.
bool is_reconciled_group(std::string_view type) {
  static constexpr std::array<std::string_view, 4> kGroups = {
      "urn:hd:node:wiki-content-group", "urn:hd:node:meeting-content-group",
      "urn:hd:node:task-content-group", "urn:hd:node:project-content-group"};
  return std::ranges::find(kGroups, type) != kGroups.end();
}

std::vector<std::string> attachment_ids(const std::optional<domain::AttributeMap>& content) {
  std::set<std::string> ids;
  embeds_of_content(content, ids);
  return {ids.begin(), ids.end()};
}

std::vector<std::string> held_ids(const domain::NodeList& nodes) {
  std::set<std::string> ids;
  for_each_node(nodes, [&](const domain::Node& node) { embeds_of_reconciled(node, ids); });
  return {ids.begin(), ids.end()};
}

std::vector<std::string> held_ids(std::span<const domain::Node> nodes) {
  std::set<std::string> ids;
  // The span holds the nodes themselves, while for_each_node takes a child list, so each top node
  // is handled here before the walk below it.
  for (const domain::Node& node : nodes) {
    embeds_of_reconciled(node, ids);
    for_each_node(node.children,
                  [&](const domain::Node& child) { embeds_of_reconciled(child, ids); });
  }
  return {ids.begin(), ids.end()};
}

std::vector<std::string> embedded_ids(const domain::NodeList& nodes) {
  std::set<std::string> ids;
  for_each_node(nodes, [&](const domain::Node& node) { embeds_of_content(node.content, ids); });
  return {ids.begin(), ids.end()};
}

std::vector<std::string> embedded_ids(std::span<const domain::Node> nodes) {
  std::set<std::string> ids;
  for (const domain::Node& node : nodes) {
    embeds_of_content(node.content, ids);
    for_each_node(node.children,
                  [&](const domain::Node& child) { embeds_of_content(child.content, ids); });
  }
  return {ids.begin(), ids.end()};
}

std::vector<std::string> document_ids(std::string_view json_text) {
  std::set<std::string> ids;
  const auto document = gocompat::json::from_slice<GoAny>(json_text);
  // Text that does not parse gives an empty list, the same answer as a document without embeds.
  if (!document) return {};
  for_each_embed(&*document, rich_text::kNodeChildren, kNodeEmbed,
                 [&](std::string_view id) { ids.emplace(id); });
  return {ids.begin(), ids.end()};
}

// Works on the editor's form of a document: the root must be an object, and the walk starts at its
// child list. Embeds of x, y and x again give {x, y, x}, so the result must not be passed to
// `difference` as it stands.
std::vector<std::string> collect_message_attachment_ids(std::string_view body) {
  std::vector<std::string> ids;
  const auto document = gocompat::json::from_slice<GoAny>(body);
  if (!document || document->as_object() == nullptr) return ids;
  const GoAny::Object& root = *document->as_object();
  const auto content = root.find(rich_text::kEditorChildren);
  if (content == root.end()) return ids;
  for_each_embed(&content->second, rich_text::kEditorChildren, kEditorEmbed,
                 [&](std::string_view id) { ids.emplace_back(id); });
  return ids;
}

std::vector<std::string> added_ids(const std::optional<domain::AttributeMap>& before,
                                   const std::optional<domain::AttributeMap>& after) {
  return difference(attachment_ids(after), attachment_ids(before));
}

// With {a, b} before and {b, c} after, `added` is {c} and `removed` is {a}. Ids are compared by
// presence and not by count, so embedding b twice instead of once is no change.
ContentChange content_change(const std::optional<domain::AttributeMap>& before,
                             const std::optional<domain::AttributeMap>& after) {
  const std::vector<std::string> old_ids = attachment_ids(before);
  const std::vector<std::string> new_ids = attachment_ids(after);
  return {.added = difference(new_ids, old_ids), .removed = difference(old_ids, new_ids)};
}

void add_references(AttachmentReconciler& reconciler, std::span<const std::string> ids,
                    domain::ContextType context, std::string_view context_id) {
  for (const std::string& id : ids) {
    if (auto added = reconciler.add_reference(id, context, context_id); !added) {
      fmt::print(stderr, "attachments: AddReference {}: {}\n", id, added.error().display());
    }
  }
}

void remove_references(AttachmentReconciler& reconciler, std::span<const std::string> ids,
                       domain::ContextType context, std::string_view context_id) {
  for (const std::string& id : ids) {
    if (auto removed = reconciler.remove_reference(id, context, context_id); !removed) {
      fmt::print(stderr, "attachments: RemoveReference {}: {}\n", id, removed.error().display());
    }
  }
}

// Drops the references of those `released` ids that nothing in the context uses any more.
// `context_nodes` must show the context after the change, since an id still found there keeps its
// reference. With {a, b} released and b still embedded in another node, or listed in `also_held`,
// only a is removed.
void remove_released_references(AttachmentReconciler& reconciler,
                                std::span<const std::string> released,
                                const domain::NodeList& context_nodes, domain::ContextType context,
                                std::string_view context_id,
                                std::span<const std::string> also_held) {
  if (released.empty()) return;
  std::set<std::string> still_embedded(also_held.begin(), also_held.end());
  // Nodes of every type count here, not just the reconciled groups, so an embed anywhere in the
  // context is enough to keep the reference.
  for_each_node(context_nodes,
                [&](const domain::Node& node) { embeds_of_content(node.content, still_embedded); });
  std::vector<std::string> unused;
  for (const std::string& id : released) {
    if (!still_embedded.contains(id)) unused.push_back(id);
  }
  remove_references(reconciler, unused, context, context_id);
}

}  // namespace tessel::service::attachments
