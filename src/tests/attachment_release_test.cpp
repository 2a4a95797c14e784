// When a record's use of an attachment ends, through the commands against a real data folder: for
// every context (standups and topics too, whose uses the page records), a save or a deletion that
// takes a picture out of one block releases the record's reference only when no other block, nor a
// topic's description, still embeds it.
#include <gtest/gtest.h>

#include <string>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::resolved;

constexpr std::string_view kProject = "proj";

// A node-form document of one paragraph that embeds `attachment`, or holds text when it is empty.
json document(std::string_view attachment) {
  json inline_node = {{"type", "urn:hd:node:rtt:text"}, {"text", "words"}};
  if (!attachment.empty()) {
    inline_node = {{"type", "urn:hd:node:rtt:attachment-embed"},
                   {"attrs", {{"attachmentId", attachment}, {"filename", "picture.png"}}}};
  }
  return json::array(
      {{{"type", "urn:hd:node:rtt:paragraph"}, {"children", json::array({inline_node})}}});
}

class AttachmentRelease : public testing::ContentCommands {
 protected:
  AttachmentRelease() {
    make_project(std::string(kProject));
    const json stored = call_value("upload_attachment", {{"projectId", kProject},
                                                         {"filename", "picture.png"},
                                                         {"mimeType", "image/png"},
                                                         {"data", {1, 2, 3}}});
    picture_ = stored.is_object() ? stored.value("id", "") : "";
  }

  // Makes a block with its content group in the record (a text node in a topic); returns the ids
  // of both.
  std::pair<std::string, std::string> block(std::string_view context_id,
                                            std::string_view context_type) {
    const auto create = [&](const std::string& type, std::string_view parent) {
      const json made = create_node(type, parent, context_id, context_type);
      return made.is_object() ? made.value("id", "") : std::string();
    };
    // A topic's content holds form nodes only, whose content may embed as a group's does.
    if (context_type == "topic") {
      const std::string text = create("urn:hd:node:text", "");
      return {text, text};
    }
    const std::string prefix = "urn:hd:node:" + std::string(context_type);
    const std::string block_id = create(prefix + "-block", "");
    return {block_id, create(prefix + "-content-group", block_id)};
  }

  // Saves the group's content as the page does, and records the use as the page does for the
  // contexts it keeps.
  void save(std::string_view context_id, std::string_view context_type, std::string_view group,
            std::string_view attachment) {
    ASSERT_EQ(call("update_node_content", json{{"contextId", context_id},
                                               {"contextType", context_type},
                                               {"id", group},
                                               {"content", {{"nodes", document(attachment)}}}}
                                              .dump()),
              resolved("null"));
    if (!attachment.empty()) record_use(context_id, context_type);
  }

  void record_use(std::string_view context_id, std::string_view context_type) {
    ASSERT_TRUE(call("add_attachment_reference", json{{"attachmentId", picture_},
                                                      {"contextType", context_type},
                                                      {"contextId", context_id}}
                                                     .dump())
                    .resolved);
  }

  testing::Answer references() {
    return call("count_attachment_references", json{{"attachmentId", picture_}}.dump());
  }

  std::string picture_;
};

TEST_F(AttachmentRelease, AStandupKeepsItsUseWhileAnyBlockShowsThePicture) {
  const json standup =
      call_value("create_standup", {{"projectId", kProject}, {"day", "2020-03-02"}});
  const std::string id = standup.value("id", "");
  const auto [first_block, first] = block(id, "standup");
  const auto [second_block, second] = block(id, "standup");
  const auto [third_block, third] = block(id, "standup");
  save(id, "standup", first, picture_);
  save(id, "standup", second, picture_);
  save(id, "standup", third, picture_);
  EXPECT_EQ(references(), resolved("1"));

  save(id, "standup", first, "");  // taken out of one block
  EXPECT_EQ(references(), resolved("1"));
  ASSERT_TRUE(call("delete_node",
                   json{{"contextId", id}, {"contextType", "standup"}, {"id", second_block}}.dump())
                  .resolved);  // a block that shows it deleted
  EXPECT_EQ(references(), resolved("1"));

  save(id, "standup", third, "");  // the last block that showed it
  EXPECT_EQ(references(), resolved("0"));
}

TEST_F(AttachmentRelease, ATopicKeepsItsUseWhileItsDescriptionOrABlockShowsThePicture) {
  const json topic =
      call_value("create_topic", {{"projectId", kProject}, {"name", "Scope"}, {"description", ""}});
  const std::string id = topic.value("id", "");
  const auto [block_id, group] = block(id, "topic");
  const auto describe = [&](std::string_view attachment) {
    ASSERT_EQ(call("save_topic_description_nodes",
                   json{{"topicId", id}, {"nodesJson", document(attachment).dump()}}.dump()),
              resolved("null"));
    if (!attachment.empty()) record_use(id, "topic");
  };

  // Out of the description first, then out of the block.
  describe(picture_);
  save(id, "topic", group, picture_);
  describe("");
  EXPECT_EQ(references(), resolved("1"));
  save(id, "topic", group, "");
  EXPECT_EQ(references(), resolved("0"));

  // Out of the block first, then out of the description.
  describe(picture_);
  save(id, "topic", group, picture_);
  save(id, "topic", group, "");
  EXPECT_EQ(references(), resolved("1"));
  describe("");
  EXPECT_EQ(references(), resolved("0"));
}

}  // namespace
}  // namespace tessel
