/*
 * Tests how attachment ids are collected from content groups and message bodies, how two contents
 * are compared to find the ids gained and lost, and how references are then reported to a
 * reconciler. Content groups use the node form and messages the editor form, and each collector
 * ignores the other's embed type. The recording reconciler logs calls as text such as "add a topic
 * m1", which lets the tests check their order.
 */
#include "tessel/service/attachments.hpp"

#include <gtest/gtest.h>

#include "support/recording_reconciler.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::service::attachments {
namespace {

using domain::ContextType;
using gocompat::json::GoAny;
using Ids = std::vector<std::string>;
using Calls = std::vector<std::string>;

// A content-group content whose "nodes" is the node-form document `nodes_json`.
std::optional<domain::AttributeMap> content(std::string_view nodes_json) {
  // "nodes" holds the parsed array, not its JSON text; a string there yields no ids.
  return domain::AttributeMap{{"nodes", gocompat::json::from_slice<GoAny>(nodes_json).value()}};
}

std::string embed(std::string_view id) {
  return R"({"type":"urn:hd:node:rtt:attachment-embed","attrs":{"attachmentId":")" +
         std::string(id) + R"("}})";
}

TEST(AttachmentIds, TakesEachNonEmptyStringIdOfTheFormsEmbedTypeOnce) {
  // The embeds come as b, a, b at two depths, yet the result is a, b: sorted and without repeats.
  // Ids that are empty, numeric or absent are skipped.
  const auto document =
      content("[" + embed("b") + R"(,{"type":"urn:hd:node:rtt:paragraph","children":[)" +
              embed("a") + "," + embed("b") +
              R"(]},
      {"type":"urn:hd:node:rtt:attachment-embed","attrs":{"attachmentId":""}},
      {"type":"urn:hd:node:rtt:attachment-embed","attrs":{"attachmentId":7}},
      {"type":"urn:hd:node:rtt:attachment-embed","attrs":{}},
      {"type":"attachmentEmbed","attrs":{"attachmentId":"editor-form"}}])");
  EXPECT_EQ(attachment_ids(document), (Ids{"a", "b"}));
  EXPECT_EQ(attachment_ids(std::nullopt), Ids{});
  EXPECT_EQ(attachment_ids(domain::AttributeMap{}), Ids{});
  EXPECT_EQ(attachment_ids(domain::AttributeMap{{"nodes", GoAny::string("[" + embed("a") + "]")}}),
            Ids{});
}

TEST(AttachmentIds, MessageBodiesKeepDocumentOrderAndRepeats) {
  const std::string body =
      R"({"type":"doc","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"b"}},
          {"type":"paragraph","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a"}}]},
          {"type":"attachmentEmbed","attrs":{"attachmentId":"b"}},
          {"type":"urn:hd:node:rtt:attachment-embed","attrs":{"attachmentId":"c"}}]})";
  // Unlike content groups, a message keeps order and repeats: b, a, b.
  EXPECT_EQ(collect_message_attachment_ids(body), (Ids{"b", "a", "b"}));
  EXPECT_EQ(collect_message_attachment_ids("not JSON"), Ids{});
  // An array at the root yields nothing, even with a valid embed inside, because the body must be
  // a document object.
  EXPECT_EQ(collect_message_attachment_ids(
                R"([{"type":"attachmentEmbed","attrs":{"attachmentId":"a"}}])"),
            Ids{});
}

TEST(ContentChange, NamesWhatNewContentStartsAndStopsEmbedding) {
  const auto before = content("[" + embed("b") + "," + embed("c") + "]");
  const auto after = content("[" + embed("c") + "," + embed("a") + "," + embed("a") + "]");
  // From {b, c} to {c, a, a}, a is added once, b is removed and c, present in both, is in neither
  // list.
  const ContentChange change = content_change(before, after);
  EXPECT_EQ(change.added, Ids{"a"});
  EXPECT_EQ(change.removed, Ids{"b"});
  EXPECT_EQ(added_ids(before, after), Ids{"a"});

  // Moving or duplicating an embed changes nothing.
  const ContentChange moved =
      content_change(before, content("[" + embed("c") + "," + embed("b") + "," + embed("b") + "]"));
  EXPECT_TRUE(moved.added.empty() && moved.removed.empty());

  // Absent content counts as embedding nothing, so every id is added or removed.
  EXPECT_EQ(content_change(std::nullopt, before).added, (Ids{"b", "c"}));
  EXPECT_EQ(content_change(before, std::nullopt).removed, (Ids{"b", "c"}));
}

TEST(References, AFailureIsReportedAndTheNextIdsAreStillSent) {
  testing::RecordingReconciler reconciler;
  reconciler.fail_for("a");
  ::testing::internal::CaptureStderr();
  add_references(reconciler, Ids{"a", "b"}, ContextType::kTopic, "m1");
  // The repeated id is sent twice; the callee does not remove duplicates.
  remove_references(reconciler, Ids{"a", "a"}, ContextType::kTopic, "m1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "attachments: AddReference a: disk full\n"
            "attachments: RemoveReference a: disk full\n"
            "attachments: RemoveReference a: disk full\n");
  // Failed calls are recorded too, and b follows the failure of a.
  EXPECT_EQ(reconciler.take_calls(),
            (Calls{"add a topic m1", "add b topic m1", "remove a topic m1", "remove a topic m1"}));
}

TEST(References, AReleasedIdStaysReferencedWhileAnyNodeOfTheContextEmbedsIt) {
  testing::RecordingReconciler reconciler;
  domain::NodeList stored;
  domain::Node other_group;
  other_group.content = content("[" + embed("shared") + "]");
  // A null entry comes first, so the search has to pass over it to reach the group that embeds
  // "shared".
  stored.emplace_back(std::nullopt);
  stored.emplace_back(std::move(other_group));
  remove_released_references(reconciler, Ids{"only-here", "shared"}, stored, ContextType::kWiki,
                             "p1");
  EXPECT_EQ(reconciler.take_calls(), Calls{"remove only-here wiki p1"});
}

}  // namespace
}  // namespace tessel::service::attachments
