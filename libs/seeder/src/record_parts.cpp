/*
 * Builds the pieces of records that seeding shares: shifted dates, the node pair that holds a
 * document, a description as JSON text, and a thread message. The functions keep no state and copy
 * the text they are given, so callers may pass views of temporaries.
 */
#include "tessel/seeder/record_parts.hpp"

#include <utility>

#include "tessel/gocompat/json/ser.hpp"

namespace tessel::seeder {
namespace {

// The 64-bit type makes the product with an int day count 64-bit as well; in 32 bits it would
// overflow past 24,855 days.
constexpr std::int64_t kSecondsPerDay = 86'400;

domain::Node content_node(std::string id, std::string_view type_word, std::string_view context_id,
                          domain::ContextType kind, domain::AttributeMap content,
                          const time::GoTime& now) {
  domain::Node node;
  node.id = std::move(id);
  node.type = "urn:hd:node:" + std::string(type_word);
  node.context_id = std::string(context_id);
  node.context_type = domain::Closed<domain::ContextType>::from(kind);
  node.content = std::move(content);
  node.created_at = now;
  node.updated_at = now;
  return node;
}

}  // namespace

// Moves by whole 86,400-second days and keeps nanoseconds and offset, so -1 means the same clock
// time yesterday at the same offset.
time::GoTime days_from(const time::GoTime& now, int days) {
  return time::GoTime{now.seconds + days * kSecondsPerDay, now.nanos, now.offset};
}

domain::NodeList content_nodes(std::string_view id, domain::ContextType kind,
                               std::string_view block_word, std::string_view group_word,
                               Document document, const time::GoTime& now) {
  const std::string block_id = std::string(id) + "-blk";
  domain::NodeList nodes;
  nodes.emplace_back(content_node(block_id, block_word, id, kind, {}, now));
  domain::AttributeMap group_content;
  group_content.emplace("nodes", GoAny::array(std::move(document)));
  nodes.emplace_back(
      content_node(std::string(id) + "-cg", group_word, id, kind, std::move(group_content), now));
  // The group was added last, so back() is the group; this ties it to its block.
  nodes.back()->parent_id = block_id;
  return nodes;
}

gocompat::json::RawJson description_nodes(Document document) {
  auto text = gocompat::json::to_vec_indent(GoAny::array(std::move(document)));
  // If the text cannot be produced, the caller gets a default RawJson and no error.
  if (!text) return gocompat::json::RawJson();
  return gocompat::json::RawJson(std::move(*text));
}

domain::Message message(std::string_view thread_id, std::string_view body,
                        std::string_view author) {
  domain::Message result;
  result.thread_id = std::string(thread_id);
  result.body = std::string(body);
  result.author = std::string(author);
  return result;
}

}  // namespace tessel::seeder
