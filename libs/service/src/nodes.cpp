/*
 * Changes the content nodes of a record and builds their tree for display. The changing methods
 * follow one path: take the record's lock, load the flat list, edit it and persist it whole, with
 * the lock held until the method returns so that no other change slips in between. Attachment
 * references follow the content: new ones are recorded before the write and dropped ones released
 * after it, so a write that fails can leave a reference too many but not one too few. The tree is
 * not stored as such; it follows from each node's parent_id and position.
 */
#include "tessel/service/nodes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "existing_project.hpp"
#include "position_after.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/nesting.hpp"
#include "tessel/service/attachments.hpp"
#include "tessel/service/content_bounds.hpp"
#include "tessel/service/subtree.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::service {
namespace {

using contexts::WorkingList;
using domain::ContextType;
using domain::Node;

ServiceError not_a_root(std::string_view node_type, ContextType context) {
  return ServiceError::invalid(
      fmt::format("node type {} is not allowed as root in context {}", node_type, context.word()));
}

ServiceError unknown_node_type(std::string_view node_type) {
  return ServiceError::invalid(fmt::format("unknown node type: {}", node_type));
}

// Refuses content nested deeper than a record file can hold and still be read back, or laid out
// larger than one call may store, before anything (attachment references included) changes.
std::expected<void, ServiceError> check_content_depth(
    const std::optional<domain::AttributeMap>& content) {
  // Absent content has nothing to measure. For a new node, the default content of its type takes
  // its place later, without passing through here.
  if (!content) return {};
  if (gocompat::json::nesting_depth(*content) > store::fs::kMaxNodeContentNesting) {
    return std::unexpected(ServiceError::invalid(
        fmt::format("content is nested too deeply: at most {} levels can be stored",
                    store::fs::kMaxNodeContentNesting)));
  }
  if (gocompat::json::indented_size(*content) > kMostContentBytes) {
    return std::unexpected(ServiceError::invalid(content_too_large()));
  }
  return {};
}

// Returns the first node of `nodes` whose id is `id`, or null.
Node* find_node(WorkingList& nodes, std::string_view id) {
  // The pointer returned leads into `nodes`, so it must not be used after the list grows or is
  // moved away.
  const auto found = std::ranges::find(nodes, id, &Node::id);
  return found == nodes.end() ? nullptr : &*found;
}

// Two absent parents count as equal, which makes the roots siblings of one another.
bool same_parent(const Node& node, const std::optional<std::string>& parent_id) {
  return node.parent_id == parent_id;
}

// Stable-sorts `places` of `nodes` by position.
void sort_by_position(std::vector<std::size_t>& places, const WorkingList& nodes) {
  // Nodes of equal position keep the order they are stored in, so the tree comes out the same at
  // each load.
  std::ranges::stable_sort(places, {}, [&](std::size_t place) { return nodes[place].position; });
}

// Assembles the tree of `nodes` without recursion: the children of each place are collected,
// every place a root reaches is listed parents first, and the places are then filled in reverse,
// so each node's children are complete before the node is moved into its parent.
std::vector<Node> assemble_tree(WorkingList nodes) {
  std::unordered_map<std::string_view, std::size_t> place_of;
  // The keys are views of the ids inside `nodes`, so the map may not be used once nodes are moved,
  // as happens further down. Of two nodes with one id, the later takes the place and gets the
  // children.
  for (std::size_t place = 0; place < nodes.size(); ++place) place_of[nodes[place].id] = place;

  std::vector<std::size_t> roots;
  std::vector<std::vector<std::size_t>> children(nodes.size());
  for (std::size_t place = 0; place < nodes.size(); ++place) {
    const Node& node = nodes[place];
    if (!node.parent_id) {
      // A node whose parent_id names no node in the list is neither a root nor a child, so it is
      // left out of the tree together with all below it.
      roots.push_back(place);
    } else if (const auto parent = place_of.find(*node.parent_id); parent != place_of.end()) {
      children[parent->second].push_back(place);
    }
  }

  std::vector<std::size_t> reached;
  // Used as a stack, hence filled in reverse so that the first root comes off first. A place is in
  // at most one list of children and the walk starts from roots, so nodes whose parents form a
  // ring are not reached and the loop ends.
  std::vector<std::size_t> work(roots.rbegin(), roots.rend());
  while (!work.empty()) {
    const std::size_t place = work.back();
    work.pop_back();
    reached.push_back(place);
    work.insert(work.end(), children[place].rbegin(), children[place].rend());
  }
  // For a root A with child B and grandchild C, `reached` is A, B, C. Going backwards, B takes in
  // C before A takes in B. In the other order C would be added to a B that had already been moved
  // away.
  for (auto place = reached.rbegin(); place != reached.rend(); ++place) {
    std::vector<std::size_t>& below = children[*place];
    sort_by_position(below, nodes);
    for (std::size_t child : below) nodes[*place].children.emplace_back(std::move(nodes[child]));
  }

  // Roots are no one's children, so the loop above has not moved them and their positions can
  // still be read.
  sort_by_position(roots, nodes);
  std::vector<Node> tree;
  tree.reserve(roots.size());
  for (std::size_t root : roots) tree.push_back(std::move(nodes[root]));
  return tree;
}

}  // namespace

std::expected<void, ServiceError> NodeService::ensure_context(std::string_view context_id,
                                                              ContextType context,
                                                              std::string_view project_id) const {
  // Taken before the record's lock and without a check of the project, because a record that
  // already exists needs none; contexts::ensure checks the project when it has to create one.
  const ProjectHold hold(services_);
  const auto guard = services_.lock_record(context.word(), context_id);
  return contexts::ensure(services_.repositories(), context_id, context, project_id);
}

std::expected<std::vector<Node>, ServiceError> NodeService::tree(std::string_view context_id,
                                                                 ContextType context) const {
  // Takes no lock, as nothing is written back.
  TESSEL_TRY(WorkingList nodes, contexts::load(services_.repositories(), context_id, context));
  return assemble_tree(std::move(nodes));
}

std::expected<Node, ServiceError> NodeService::create(CreateNodeRequest request) const {
  // What can be judged from the request alone is refused before the lock is taken. Whether the
  // node may stand under its parent depends on the stored parent and is checked after the load.
  const NodeDefinition* definition = registry::find(request.node_type);
  if (definition == nullptr) return std::unexpected(unknown_node_type(request.node_type));
  if (!request.parent_id && !registry::allows_root(*definition, request.context_type)) {
    return std::unexpected(not_a_root(request.node_type, request.context_type));
  }
  TESSEL_TRY_VOID(check_content_depth(request.content));

  const auto guard = services_.lock_record(request.context_type.word(), request.context_id);
  TESSEL_TRY(WorkingList nodes,
             contexts::load(services_.repositories(), request.context_id, request.context_type));
  if (request.parent_id) {
    const Node* parent = find_node(nodes, *request.parent_id);
    if (parent == nullptr) {
      return std::unexpected(
          ServiceError::invalid(fmt::format("parent node not found: {}", *request.parent_id)));
    }
    // The type comes from the stored record and may be one the registry does not know; nothing can
    // be added under such a parent.
    const NodeDefinition* parent_definition = registry::find(parent->type);
    if (parent_definition == nullptr ||
        !registry::allows_child(*parent_definition, request.node_type)) {
      return std::unexpected(ServiceError::invalid(fmt::format(
          "node type {} is not allowed as child of {}", request.node_type, parent->type)));
    }
  }

  std::optional<domain::AttributeMap> content = std::move(request.content);
  // Only absent content is replaced by the default; an empty map counts as given and is kept.
  if (!content) content = definition->default_content;
  std::int64_t position = request.position;
  // A negative position asks for the end: beside siblings at 0, 1 and 4 the node gets
  // position_after(4), and without siblings it gets 0. Another position is stored as given, and
  // the siblings are not shifted to make room.
  if (position < 0) {
    std::optional<std::int64_t> greatest;
    for (const Node& sibling : nodes) {
      // `greatest` starts out absent rather than at 0, so siblings that all have negative
      // positions are still compared correctly.
      if (same_parent(sibling, request.parent_id) && (!greatest || sibling.position > *greatest)) {
        greatest = sibling.position;
      }
    }
    position = greatest ? position_after(*greatest) : 0;
  }

  // New content records its embeds exactly as a change of content does, so a file it shows is
  // never taken for released.
  if (AttachmentReconciler* reconciler = services_.attachments();
      reconciler != nullptr && attachments::is_reconciled_group(request.node_type)) {
    // With no earlier content to compare against, every embed counts as added.
    attachments::add_references(*reconciler, attachments::added_ids(std::nullopt, content),
                                request.context_type, request.context_id);
  }

  // Must go to the end of the list, as persist_and_take_last takes the last node for the new one.
  nodes.push_back(new_node(request.node_type, std::move(request.parent_id), request.context_id,
                           request.context_type, std::move(content), position));
  return persist_and_take_last(request.context_id, request.context_type, std::move(nodes));
}

std::expected<Node, ServiceError> NodeService::create_after(std::string_view context_id,
                                                            ContextType context,
                                                            std::string_view after_id,
                                                            std::string_view node_type) const {
  const NodeDefinition* definition = registry::find(node_type);
  if (definition == nullptr) return std::unexpected(unknown_node_type(node_type));

  const auto guard = services_.lock_record(context.word(), context_id);
  TESSEL_TRY(WorkingList nodes, contexts::load(services_.repositories(), context_id, context));
  const Node* anchor = find_node(nodes, after_id);
  if (anchor == nullptr) {
    return std::unexpected(ServiceError::invalid(fmt::format("node not found: {}", after_id)));
  }
  // Position and parent are copied out because `anchor` points into `nodes`, and adding the new
  // node may move the list's storage.
  const std::int64_t position = position_after(anchor->position);
  std::optional<std::string> parent_id = anchor->parent_id;
  // The parent is known only through the anchor, so the root rule has to wait until the record is
  // loaded.
  if (!parent_id && !registry::allows_root(*definition, context)) {
    return std::unexpected(not_a_root(node_type, context));
  }
  // Opens a gap for the new node. If position_after adds one, then inserting after the first of
  // siblings at 0, 1 and 2 gives the new node 1 and moves the others to 2 and 3. The shifted
  // siblings keep their updated_at.
  for (Node& sibling : nodes) {
    if (same_parent(sibling, parent_id) && sibling.position >= position) {
      sibling.position = position_after(sibling.position);
    }
  }

  nodes.push_back(new_node(node_type, std::move(parent_id), context_id, context,
                           definition->default_content, position));
  return persist_and_take_last(context_id, context, std::move(nodes));
}

std::expected<void, ServiceError> NodeService::update_content(
    std::string_view context_id, ContextType context, std::string_view id,
    std::optional<domain::AttributeMap> content) const {
  // Needs only the argument, so content that is too deep or too large is refused without waiting
  // for the record's lock.
  TESSEL_TRY_VOID(check_content_depth(content));
  const auto guard = services_.lock_record(context.word(), context_id);
  TESSEL_TRY(WorkingList nodes, contexts::load(services_.repositories(), context_id, context));
  Node* node = find_node(nodes, id);
  if (node == nullptr) return std::unexpected(ServiceError(store::StoreError::not_found()));

  // The services record the files a reconciled group brings in (the page records those of the
  // other contexts); a file any node stops embedding is released only when nothing else of the
  // record embeds it, whoever recorded it.
  AttachmentReconciler* reconciler = services_.attachments();
  // Stays empty when there is no reconciler, and the release after the write is then skipped.
  attachments::ContentChange change;
  if (reconciler != nullptr) {
    // Compares the old content with the new, so it has to run before the new content is moved into
    // the node.
    change = attachments::content_change(node->content, content);
    if (attachments::is_reconciled_group(node->type)) {
      attachments::add_references(*reconciler, change.added, context, context_id);
    }
  }

  node->content = std::move(content);
  node->updated_at = services_.clock().now();
  // Copied out of the node because `nodes` is moved away in the next call, after which `node` must
  // not be used.
  const time::GoTime changed_at = node->updated_at;
  TESSEL_TRY(domain::NodeList stored, contexts::persist(services_.repositories(), context_id,
                                                        context, std::move(nodes), changed_at));
  if (reconciler != nullptr && !change.removed.empty()) {
    // Compares against `stored`, the list as written, and against what the record embeds outside
    // its nodes, so a file still shown elsewhere in the record keeps its reference.
    attachments::remove_released_references(*reconciler, change.removed, stored, context,
                                            context_id, held_beside_nodes(context_id, context));
  }
  return {};
}

std::expected<void, ServiceError> NodeService::move_node(std::string_view context_id,
                                                         ContextType context, std::string_view id,
                                                         std::optional<std::string> new_parent_id,
                                                         std::int64_t position) const {
  const auto guard = services_.lock_record(context.word(), context_id);
  TESSEL_TRY(WorkingList nodes, contexts::load(services_.repositories(), context_id, context));
  Node* node = find_node(nodes, id);
  if (node == nullptr) return std::unexpected(ServiceError(store::StoreError::not_found()));
  if (new_parent_id) {
    if (find_node(nodes, *new_parent_id) == nullptr) {
      return std::unexpected(
          ServiceError::invalid(fmt::format("parent node not found: {}", *new_parent_id)));
    }
    // The subtree has to include the node itself. With A above B above C, moving A under C, or
    // under A, would cut all three off from every root, and the tree would no longer show them.
    const std::vector<std::string> own_subtree =
        subtree(node->id, subtree_items(std::span<const Node>(nodes), &Node::parent_id));
    if (std::ranges::find(own_subtree, *new_parent_id) != own_subtree.end()) {
      return std::unexpected(ServiceError::invalid(
          fmt::format("cannot move node {} under itself or one of its descendants", id)));
    }
  }

  node->parent_id = std::move(new_parent_id);
  // Stored as given, without shifting the new siblings. Where two positions are equal, the order
  // in the stored list decides.
  node->position = position;
  node->updated_at = services_.clock().now();
  const time::GoTime changed_at = node->updated_at;
  TESSEL_TRY_VOID(contexts::persist(services_.repositories(), context_id, context, std::move(nodes),
                                    changed_at));
  return {};
}

std::expected<void, ServiceError> NodeService::delete_(std::string_view context_id,
                                                       ContextType context,
                                                       std::string_view id) const {
  const auto guard = services_.lock_record(context.word(), context_id);
  TESSEL_TRY(WorkingList nodes, contexts::load(services_.repositories(), context_id, context));
  // Takes in the node's descendants, which would otherwise stay in the record under a parent that
  // is gone. An id that names no node is not refused here.
  const std::vector<std::string> removed =
      subtree(id, subtree_items(std::span<const Node>(nodes), &Node::parent_id));
  // Holds views of the strings in `removed`, which must therefore outlive it.
  const std::unordered_set<std::string_view> removed_ids(removed.begin(), removed.end());
  // Moves the nodes to be deleted to the end, still whole, so their embeds can be read before the
  // erase; std::remove_if would leave unspecified values there. Being stable, it also keeps the
  // order of the nodes that stay.
  const auto removed_from = std::ranges::stable_partition(nodes, [&](const Node& node) {
                              return !removed_ids.contains(node.id);
                            }).begin();
  AttachmentReconciler* reconciler = services_.attachments();
  std::vector<std::string> released;
  if (reconciler != nullptr) {
    released = attachments::embedded_ids(std::span<const Node>(removed_from, nodes.end()));
  }
  nodes.erase(removed_from, nodes.end());
  // No time of change is passed, as none of the nodes that stay has been given a new one.
  TESSEL_TRY(domain::NodeList stored, contexts::persist(services_.repositories(), context_id,
                                                        context, std::move(nodes), std::nullopt));
  if (reconciler != nullptr && !released.empty()) {
    attachments::remove_released_references(*reconciler, released, stored, context, context_id,
                                            held_beside_nodes(context_id, context));
  }
  return {};
}

// Gives the attachment ids that a record embeds outside its node list. Topics are the one kind
// looked at: their description is a document of its own, and a file shown there must stay
// referenced when a node stops embedding it.
std::vector<std::string> NodeService::held_beside_nodes(std::string_view context_id,
                                                        ContextType context) const {
  if (context != ContextType::kTopic) return {};
  auto topic = services_.repositories().topics().get_by_id(context_id);
  if (!topic) return {};
  const auto description = topic->description_nodes.bytes();
  return description ? attachments::document_ids(*description) : std::vector<std::string>{};
}

Node NodeService::new_node(std::string_view node_type, std::optional<std::string> parent_id,
                           std::string_view context_id, ContextType context,
                           std::optional<domain::AttributeMap> content,
                           std::int64_t position) const {
  // Only builds the node; it is not in the record until the caller adds it to the list and
  // persists that. Its children stay empty, as the stored list is flat.
  Node node;
  node.id = services_.ids().new_id();
  node.type = std::string(node_type);
  node.parent_id = std::move(parent_id);
  node.context_id = std::string(context_id);
  node.context_type = domain::Closed<ContextType>::from(context);
  node.content = std::move(content);
  node.position = position;
  node.created_at = services_.clock().now();
  node.updated_at = services_.clock().now();
  return node;
}

// Expects the new node at the end of `nodes`, which must not be empty. Returns that node as the
// store gave it back, not as it was built here.
std::expected<Node, ServiceError> NodeService::persist_and_take_last(std::string_view context_id,
                                                                     ContextType context,
                                                                     WorkingList nodes) const {
  // Read before `nodes` is moved into the call below.
  const time::GoTime changed_at = nodes.back().updated_at;
  TESSEL_TRY(domain::NodeList stored, contexts::persist(services_.repositories(), context_id,
                                                        context, std::move(nodes), changed_at));
  // The entries of a stored list can be null, so both the list and its last entry are checked
  // before that entry is dereferenced.
  if (stored.empty() || !stored.back()) {
    return std::unexpected(
        ServiceError::invalid("the stored content does not end with the new node"));
  }
  return std::move(*stored.back());
}

}  // namespace tessel::service
