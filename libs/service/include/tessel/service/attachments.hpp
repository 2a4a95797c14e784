// Keeps the attachment store's references in step with the attachments embedded in rich text. An
// embed is a rich-text object of the form's embed type whose "attrs" holds a non-empty
// "attachmentId". A record (context type and id) holds one reference per attachment it embeds,
// however many of its nodes embed it; the attachment store drops an attachment that no reference
// names (at the next start), so a reference is added before content that embeds it is written and
// removed only after the write that drops it succeeded, and only when no node of the record embeds
// it any more.
// A record that is deleted releases the references its content held once it is gone.
//
// Reconciler failures never fail the caller: each is written to standard error as one line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/service/attachment_reconciler.hpp"

namespace tessel::service::attachments {

inline constexpr std::string_view kNodeEmbed = "urn:hd:node:rtt:attachment-embed";
inline constexpr std::string_view kEditorEmbed = "attachmentEmbed";

// Returns whether changes to the content of a node of `type` are reconciled: the content groups
// of wiki pages, meeting notes, tasks and projects.
[[nodiscard]] bool is_reconciled_group(std::string_view type);

// Returns the ids embedded in a node's content (node form under "nodes"), each once, ascending.
[[nodiscard]] std::vector<std::string> attachment_ids(
    const std::optional<domain::AttributeMap>& content);

// Returns the ids embedded in the content of those of `nodes`, and of the nodes below them, whose
// changes are reconciled, each once, ascending: the attachments a record uses through them.
[[nodiscard]] std::vector<std::string> held_ids(const domain::NodeList& nodes);
[[nodiscard]] std::vector<std::string> held_ids(std::span<const domain::Node> nodes);

// Returns the ids embedded in the content of any of `nodes` and of the nodes below them, each
// once, ascending: the attachments whose references the page records for a record whose content
// the services do not reconcile (a topic's or a standup's).
[[nodiscard]] std::vector<std::string> embedded_ids(const domain::NodeList& nodes);
[[nodiscard]] std::vector<std::string> embedded_ids(std::span<const domain::Node> nodes);

// Returns the ids embedded in a node-form document kept as JSON text (a topic's description),
// each once, ascending; none when the text is not JSON.
[[nodiscard]] std::vector<std::string> document_ids(std::string_view json_text);

// Returns the ids embedded in a message body (editor-form JSON text), in document order with
// repeats kept; none when the body is not JSON or its root is not an object.
[[nodiscard]] std::vector<std::string> collect_message_attachment_ids(std::string_view body);

// Returns the ids embedded in `after` and not in `before`, ascending.
[[nodiscard]] std::vector<std::string> added_ids(const std::optional<domain::AttributeMap>& before,
                                                 const std::optional<domain::AttributeMap>& after);

// What replacing a node's content changes: the ids it starts and stops embedding, ascending.
struct ContentChange {
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

// Returns the embeds that `after` adds to and drops from `before`.
[[nodiscard]] ContentChange content_change(const std::optional<domain::AttributeMap>& before,
                                           const std::optional<domain::AttributeMap>& after);

// Asks the reconciler to record one use per id, in order, by the record (`context`, `context_id`).
void add_references(AttachmentReconciler& reconciler, std::span<const std::string> ids,
                    domain::ContextType context, std::string_view context_id);

// Asks the reconciler to drop one use per id, in order.
void remove_references(AttachmentReconciler& reconciler, std::span<const std::string> ids,
                       domain::ContextType context, std::string_view context_id);

// Drops the uses of those `released` ids that no node of `context_nodes` (the record's whole
// stored node list, as just written) embeds any more, nor `also_held` (what the record embeds
// outside its nodes: a topic's description). The one rule every release follows: a record's use
// of a file ends only when nothing of the record shows it.
void remove_released_references(AttachmentReconciler& reconciler,
                                std::span<const std::string> released,
                                const domain::NodeList& context_nodes, domain::ContextType context,
                                std::string_view context_id,
                                std::span<const std::string> also_held = {});

}  // namespace tessel::service::attachments
