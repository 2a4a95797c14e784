/*
 * Builds rich-text nodes as JSON-like objects, each with a "type" and, depending on its kind,
 * text, attributes or children. Larger nodes are composed from smaller ones: lists and quotes wrap
 * paragraphs, which wrap text nodes. The functions share no state, and they take ready values, so
 * ids and dates must be resolved by the caller.
 */
#include "tessel/seeder/rich_text.hpp"

#include <initializer_list>
#include <utility>

#include "tessel/domain/day.hpp"

namespace tessel::seeder {
namespace {

using Member = std::pair<std::string_view, GoAny>;

// Returns the object of `members`, keys in byte order; of a repeated key the last value wins.
GoAny node(std::initializer_list<Member> members) {
  GoAny::Object object;
  // Elements of an initializer list are const, so each value is copied here, not moved.
  for (const auto& [key, value] : members) object.insert_or_assign(std::string(key), value);
  return GoAny::object(std::move(object));
}

// Returns an object of text values, keys in byte order.
GoAny attrs(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  GoAny::Object object;
  for (const auto& [key, value] : members) {
    object.insert_or_assign(std::string(key), GoAny::string(std::string(value)));
  }
  return GoAny::object(std::move(object));
}

GoAny type(std::string_view node_type) { return GoAny::string(std::string(node_type)); }

GoAny children(std::vector<GoAny> nodes) { return GoAny::array(std::move(nodes)); }

}  // namespace

GoAny tt(std::string_view text) {
  return node({{"text", GoAny::string(std::string(text))}, {"type", type("urn:hd:node:rtt:text")}});
}

// A marked text is an ordinary text node with a "marks" array, which here holds exactly one mark
// object.
GoAny marked(std::string_view text, std::string_view mark) {
  return node({{"marks", GoAny::array({attrs({{"type", mark}})})},
               {"text", GoAny::string(std::string(text))},
               {"type", type("urn:hd:node:rtt:text")}});
}

GoAny paragraph(std::vector<GoAny> inline_nodes) {
  return node({{"children", children(std::move(inline_nodes))},
               {"type", type("urn:hd:node:rtt:paragraph")}});
}

GoAny heading(std::string_view text, double level) {
  return node({{"attrs", node({{"level", GoAny::number(level)}})},
               {"children", children({tt(text)})},
               {"type", type("urn:hd:node:rtt:heading")}});
}

// The text is not a direct child: it sits in a paragraph inside the quote, just as in a list item.
GoAny bq(std::string_view text) {
  return node({{"children", children({paragraph({tt(text)})})},
               {"type", type("urn:hd:node:rtt:blockquote")}});
}

GoAny list(std::string_view list_type, const std::vector<std::string>& items) {
  std::vector<GoAny> entries;
  entries.reserve(items.size());
  // Each item becomes list item, paragraph, text, in that nesting; an empty list gives a list node
  // with no children.
  for (const std::string& item : items) {
    entries.push_back(node({{"children", children({paragraph({tt(item)})})},
                            {"type", type("urn:hd:node:rtt:list-item")}}));
  }
  return node({{"children", children(std::move(entries))}, {"type", type(list_type)}});
}

// The name and date are copied into the node, so a later change to the deadline does not alter a
// mention already built.
GoAny dl_mention(std::string_view id, std::string_view name, std::string date) {
  return node({{"attrs", attrs({{"date", date}, {"id", id}, {"name", name}})},
               {"type", type("urn:hd:node:rtt:deadline-mention")}});
}

GoAny rem_mention(std::string_view id, std::string_view message, std::string trigger_at) {
  GoAny mention_attrs = attrs({{"id", id}, {"message", message}, {"triggerAt", trigger_at}});
  // attrs() makes text values only, so the boolean is added afterwards.
  mention_attrs.as_object()->insert_or_assign("dismissed", GoAny::boolean(false));
  return node(
      {{"attrs", std::move(mention_attrs)}, {"type", type("urn:hd:node:rtt:reminder-mention")}});
}

// These values repeat the actor's row in the rider-app tables, and a change to the id or name
// there must be made here too.
GoAny actor_mention() {
  return node(
      {{"attrs",
        attrs({{"id", "demo-actor-otto-brandt"}, {"lastName", "Brandt"}, {"name", "Otto"}})},
       {"type", type("urn:hd:node:rtt:actor-mention")}});
}

// Keeps only the day; the time of day is dropped, unlike a reminder mention, which carries a full
// instant.
std::string iso_date(const time::GoTime& time) { return domain::Day::of(time).text(); }

}  // namespace tessel::seeder
