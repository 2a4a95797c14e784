// Builders of the rich-text documents the demonstration records carry: text, paragraph, heading,
// blockquote and list nodes, and the deadline, reminder and actor mentions. Each node is a
// free-form JSON object whose keys the codec writes in byte order; every text is copied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/gocompat/json/any.hpp"
#include "tessel/time/time.hpp"

namespace tessel::seeder {

using gocompat::json::GoAny;

// A document: its block nodes in order.
using Document = std::vector<GoAny>;

inline constexpr std::string_view kBulletList = "urn:hd:node:rtt:bullet-list";
inline constexpr std::string_view kOrderedList = "urn:hd:node:rtt:ordered-list";

// Returns a text node.
[[nodiscard]] GoAny tt(std::string_view text);
// Returns a text node carrying the one mark `mark` ("bold", "italic", "code").
[[nodiscard]] GoAny marked(std::string_view text, std::string_view mark);
// Returns a paragraph of the inline nodes `children`, in order.
[[nodiscard]] GoAny paragraph(std::vector<GoAny> children);
// Returns a heading of `level` (1 to 3) holding one text node.
[[nodiscard]] GoAny heading(std::string_view text, double level);
// Returns a blockquote holding a paragraph of one text node.
[[nodiscard]] GoAny bq(std::string_view text);
// Returns a list of type `list_type` (kBulletList or kOrderedList) with one list item, holding a
// paragraph of one text node, per entry of `items`.
[[nodiscard]] GoAny list(std::string_view list_type, const std::vector<std::string>& items);
// Returns a mention of the deadline `id` named `name` that falls on the day `date` (YYYY-MM-DD).
[[nodiscard]] GoAny dl_mention(std::string_view id, std::string_view name, std::string date);
// Returns a mention of the reminder `id` with its text `message`, due at `trigger_at` (RFC 3339).
[[nodiscard]] GoAny rem_mention(std::string_view id, std::string_view message,
                                std::string trigger_at);
// Returns the mention of the rider-app team's backend lead, Otto Brandt.
[[nodiscard]] GoAny actor_mention();

// Returns the day text (YYYY-MM-DD) of `time` in its own zone offset.
[[nodiscard]] std::string iso_date(const time::GoTime& time);

}  // namespace tessel::seeder
