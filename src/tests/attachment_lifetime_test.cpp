// How long an attachment lives, through the commands against a real data folder: the page saves
// each block of a record on its own, so a picture moved from one block or record to another loses
// its last reference a moment before the next save records it again. An attachment outlives its
// last reference while the app runs and is removed at the next start only when no reference names
// it by then; content that embeds an attachment that is not there is still saved.
#include <gtest/gtest.h>

#include <string>

#include "support/content_commands.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/settings/locations.hpp"
#include "tessel/settings/store.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::rejected;
using testing::resolved;

constexpr std::string_view kProject = "proj";

class AttachmentLifetime : public testing::ContentCommands {
 protected:
  AttachmentLifetime() {
    make_project(std::string(kProject));
    picture_ = upload("picture.png");
  }

  // Uploads the bytes of `filename` under that name and returns the attachment's id.
  std::string upload(std::string_view filename) {
    json bytes = json::array();
    for (const char byte : filename) bytes.push_back(static_cast<unsigned char>(byte));
    const json stored = call_value("upload_attachment", {{"projectId", kProject},
                                                         {"filename", filename},
                                                         {"mimeType", "image/png"},
                                                         {"data", bytes}});
    return stored.is_object() ? stored.value("id", "") : "";
  }

  // Makes a block with its content group in the record and returns the group's id.
  std::string content_group(std::string_view context_id, std::string_view context_type) {
    const auto create = [&](const std::string& type, std::string_view parent) {
      const json made = create_node(type, parent, context_id, context_type);
      return made.is_object() ? made.value("id", "") : std::string();
    };
    const std::string prefix = "urn:hd:node:" + std::string(context_type);
    return create(prefix + "-content-group", create(prefix + "-block", ""));
  }

  // Saves the group's content as one paragraph that embeds `attachment`, or holds text when it
  // is empty, as the page does.
  testing::Answer save(std::string_view context_id, std::string_view context_type,
                       std::string_view group, std::string_view attachment) {
    json inline_node = {{"type", "urn:hd:node:rtt:text"}, {"text", "words"}};
    if (!attachment.empty()) {
      inline_node = {{"type", "urn:hd:node:rtt:attachment-embed"},
                     {"attrs", {{"attachmentId", attachment}, {"filename", "picture.png"}}}};
    }
    const json content = {{"nodes", json::array({{{"type", "urn:hd:node:rtt:paragraph"},
                                                  {"children", json::array({inline_node})}}})}};
    return call("update_node_content", json{{"contextId", context_id},
                                            {"contextType", context_type},
                                            {"id", group},
                                            {"content", content}}
                                           .dump());
  }

  std::string wiki_page(std::string_view title) {
    const json page = call_value("create_wiki_page",
                                 {{"projectId", kProject}, {"parentPageId", ""}, {"title", title}});
    return page.is_object() ? page.value("id", "") : "";
  }

  bool stored(std::string_view attachment) {
    return call("get_attachment_path", json{{"id", attachment}, {"projectId", kProject}}.dump())
        .resolved;
  }
  testing::Answer references(std::string_view attachment) {
    return call("count_attachment_references", json{{"attachmentId", attachment}}.dump());
  }

  std::string picture_;
};

TEST_F(AttachmentLifetime, APictureMovedToAnotherBlockSurvivesTheNextStart) {
  const std::string page = wiki_page("Moves");
  const std::string first = content_group(page, "wiki");
  const std::string second = content_group(page, "wiki");
  ASSERT_EQ(save(page, "wiki", first, picture_), resolved("null"));

  ASSERT_EQ(save(page, "wiki", first, ""), resolved("null"));  // cut: its last reference goes
  EXPECT_TRUE(stored(picture_));
  ASSERT_EQ(save(page, "wiki", second, picture_), resolved("null"));  // pasted
  EXPECT_EQ(references(picture_), resolved("1"));

  reopen();
  EXPECT_TRUE(stored(picture_));
  EXPECT_EQ(references(picture_), resolved("1"));
}

TEST_F(AttachmentLifetime, APictureMovedFromAPageToATaskSurvivesTheNextStart) {
  const std::string page = wiki_page("From here");
  const std::string page_group = content_group(page, "wiki");
  const json task = call_value(
      "create_task", {{"projectId", kProject}, {"title", "To here"}, {"startNow", false}});
  const std::string task_id = task.value("id", "");
  const std::string task_group = content_group(task_id, "task");
  ASSERT_EQ(save(page, "wiki", page_group, picture_), resolved("null"));

  ASSERT_EQ(save(page, "wiki", page_group, ""), resolved("null"));
  ASSERT_EQ(save(task_id, "task", task_group, picture_), resolved("null"));

  reopen();
  EXPECT_TRUE(stored(picture_));
  EXPECT_EQ(call_value("list_attachment_references", {{"attachmentId", picture_}}),
            json::parse(R"([{"attachmentId": ")" + picture_ +
                        R"(", "contextType": "task", "contextId": ")" + task_id + R"("}])"));
}

TEST_F(AttachmentLifetime, APictureNoContentUsesAnyMoreIsRemovedAtTheNextStartOnly) {
  const std::string page = wiki_page("Dropped");
  const std::string group = content_group(page, "wiki");
  const std::string never_embedded = upload("unsaved.png");
  ASSERT_EQ(save(page, "wiki", group, picture_), resolved("null"));
  ASSERT_EQ(save(page, "wiki", group, ""), resolved("null"));
  EXPECT_TRUE(stored(picture_));

  reopen();
  EXPECT_FALSE(stored(picture_));
  EXPECT_EQ(references(picture_),
            rejected("attachment \"" + picture_ + "\" not found in any project"));
  // An upload whose content was never saved is not taken for one whose last use went.
  EXPECT_TRUE(stored(never_embedded));
}

TEST_F(AttachmentLifetime, ABlockCreatedWithAnEmbedKeepsItsFileAfterTheOtherUseGoes) {
  const std::string page = wiki_page("First use");
  const std::string group = content_group(page, "wiki");
  ASSERT_EQ(save(page, "wiki", group, picture_), resolved("null"));
  const std::string task_id =
      call_value("create_task",
                 {{"projectId", kProject}, {"title", "Made with a picture"}, {"startNow", false}})
          .value("id", "");
  const std::string block =
      create_node("urn:hd:node:task-block", "", task_id, "task").value("id", "");
  const json embed = {
      {"nodes",
       json::array(
           {{{"type", "urn:hd:node:rtt:paragraph"},
             {"children",
              json::array(
                  {{{"type", "urn:hd:node:rtt:attachment-embed"},
                    {"attrs", {{"attachmentId", picture_}, {"filename", "picture.png"}}}}})}}})}};
  const json created = create_node("urn:hd:node:task-content-group", block, task_id, "task", embed);
  ASSERT_TRUE(created.is_object()) << created.dump();
  EXPECT_EQ(references(picture_), resolved("2"));

  ASSERT_EQ(save(page, "wiki", group, ""), resolved("null"));
  reopen();
  EXPECT_TRUE(stored(picture_));
  EXPECT_EQ(references(picture_), resolved("1"));
}

TEST_F(AttachmentLifetime, ContentEmbeddingAnAttachmentThatIsNotThereIsStillSaved) {
  const std::string page = wiki_page("Missing");
  const std::string group = content_group(page, "wiki");
  ASSERT_EQ(save(page, "wiki", group, "gone-attachment"), resolved("null"));
  const json tree = call_value("get_node_tree", {{"contextId", page}, {"contextType", "wiki"}});
  EXPECT_NE(tree.dump().find("gone-attachment"), std::string::npos) << tree.dump();
}

}  // namespace
}  // namespace tessel
