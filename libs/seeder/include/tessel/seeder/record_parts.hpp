// The parts of demonstration records built from a document or a text: the pair of content nodes
// that carries a record's rich text, a topic's rich description, a thread message, and the
// demonstration dates, which are whole days away from one `now`.
#pragma once

#include <string>
#include <string_view>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/seeder/rich_text.hpp"
#include "tessel/time/time.hpp"

namespace tessel::seeder {

// Returns `now` moved by `days` whole days, with its clock time, fraction and zone offset.
[[nodiscard]] time::GoTime days_from(const time::GoTime& now, int days);

// Returns the content nodes of the record `id` of `kind`: first a block node of type
// "urn:hd:node:{block_word}" with empty content, then a content group of type
// "urn:hd:node:{group_word}" under it whose content holds `document` under "nodes". Both have the
// ids "{id}-blk" and "{id}-cg", position 0 and `now` as creation and change time.
[[nodiscard]] domain::NodeList content_nodes(std::string_view id, domain::ContextType kind,
                                             std::string_view block_word,
                                             std::string_view group_word, Document document,
                                             const time::GoTime& now);

// Returns the raw description of a topic: `document` as a JSON array, indented as the data files
// are; absent should the codec refuse a value.
[[nodiscard]] gocompat::json::RawJson description_nodes(Document document);

// Returns a new message of the thread `thread_id`: no id and the zero creation time, which the
// message store fills in.
[[nodiscard]] domain::Message message(std::string_view thread_id, std::string_view body,
                                      std::string_view author);

}  // namespace tessel::seeder
