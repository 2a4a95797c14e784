// The attachment commands through the dispatcher against a real data folder: content stored once
// per project, the data URL and path of a stored file, references counted (an attachment outlives
// its last one while the app runs), exact ids, and the size limit of what is stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/attachments/attachments_api.hpp"
#include "support/command_fixture.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;
using testing::write_file;

// SHA-256 of the three bytes 97, 98, 99 that `upload_abc` sends, in lower-case hex as the stored
// record shows it.
constexpr const char* kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Adds short forms of the attachment calls to the command fixture, each building the JSON
// arguments by joining strings. Values go in unescaped, so they must hold no quotes or
// backslashes.
class AttachmentCommands : public testing::CommandFixture {
 protected:
  // Making the projects uses up no sequential id: the tests rely on the first stored attachment
  // getting `sequential_id(1)`.
  AttachmentCommands() {
    make_project("p1");
    make_project("p2");
  }
  // Uploads "abc" to `project` under `filename` and `mime_type`.
  Answer upload_abc(std::string_view project, std::string_view filename,
                    std::string_view mime_type) {
    return call("upload_attachment", std::string(R"({"projectId": ")") + std::string(project) +
                                         R"(", "filename": ")" + std::string(filename) +
                                         R"(", "mimeType": ")" + std::string(mime_type) +
                                         R"(", "data": [97, 98, 99]})");
  }

  Answer pick_and_upload(const std::string& path) {
    // The answer has to be queued before the call, since the command asks the picker while it
    // runs.
    pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, path});
    return call("pick_and_upload_attachment", R"({"projectId": "p1"})");
  }

  static std::string attachment(std::string_view id, std::string_view project = "p1") {
    return std::string(R"({"id": ")") + std::string(id) + R"(", "projectId": ")" +
           std::string(project) + R"("})";
  }
  // The type is free text and not an enum, so tests can send words the app doesn't define.
  static std::string reference(std::string_view id, std::string_view type, std::string_view ctx) {
    return std::string(R"({"attachmentId": ")") + std::string(id) + R"(", "contextType": ")" +
           std::string(type) + R"(", "contextId": ")" + std::string(ctx) + R"("})";
  }
};

TEST_F(AttachmentCommands, SameContentInOneProjectIsStoredOnce) {
  const std::string first =
      R"({"id":")" + sequential_id(1) +
      R"(","projectId":"p1","filename":"a.txt","mimeType":"text/plain","size":3,"sha256":")" +
      kAbcDigest + R"(","createdAt":"2024-05-01T10:00:00Z"})";
  EXPECT_EQ(upload_abc("p1", "a.txt", "text/plain"), resolved(first));
  // The second upload returns the first record whole: its own name and type are dropped, because
  // only the content decides what counts as the same.
  EXPECT_EQ(upload_abc("p1", "other.bin", "application/x-other"), resolved(first));
  const Answer second_project = upload_abc("p2", "a.txt", "text/plain");
  // Content is shared within a project only, so p2 gets a record of its own. Its id is number 2,
  // which shows that the repeated upload in p1 took none.
  EXPECT_NE(second_project.text.find(R"("id":")" + sequential_id(2) + "\""), std::string::npos);
  EXPECT_EQ(call("list_attachments", R"({"projectId": "p1"})"), resolved("[" + first + "]"));
  // An unknown project lists as empty, while an upload to it is refused and must not create its
  // folder.
  EXPECT_EQ(call("list_attachments", R"({"projectId": "nobody"})"), resolved("[]"));
  EXPECT_EQ(upload_abc("nobody", "a.txt", "text/plain"), rejected("not found"));
  EXPECT_FALSE(std::filesystem::exists(data("nobody")));
}

TEST_F(AttachmentCommands, DataUrlAndPathOfAStoredFile) {
  ASSERT_TRUE(upload_abc("p1", "Report.TXT", "").resolved);
  // An empty type stays empty in the URL and no default is put in its place; YWJj is "abc" in
  // base64.
  EXPECT_EQ(call("get_attachment_data_url", attachment(sequential_id(1))),
            resolved(R"("data:;base64,YWJj")"));
  // The file on disk is named by its id, with only the extension taken from the upload and put in
  // lower case: "Report.TXT" ends in ".txt".
  EXPECT_EQ(call("get_attachment_path", attachment(sequential_id(1))),
            resolved("\"" + data("p1/attachments/" + sequential_id(1) + ".txt") + "\""));
  EXPECT_EQ(read_file(data("p1/attachments/" + sequential_id(1) + ".txt")), "abc");
}

TEST_F(AttachmentCommands, DataArgumentMustBeAnArrayOfBytes) {
  EXPECT_EQ(call("upload_attachment",
                 R"({"projectId": "p1", "filename": "a", "mimeType": "", "data": "abc"})"),
            rejected("invalid args `data` for command `upload_attachment`: invalid type: string "
                     "\"abc\", expected a sequence"));
  // 256 is one more than a byte can hold. The valid 1 before it is not kept either, as the empty
  // list below shows.
  EXPECT_FALSE(call("upload_attachment",
                    R"({"projectId": "p1", "filename": "a", "mimeType": "", "data": [1, 256]})")
                   .resolved);
  EXPECT_EQ(call("list_attachments", R"({"projectId": "p1"})"), resolved("[]"));
}

TEST_F(AttachmentCommands, ReferencesAreCounted) {
  ASSERT_TRUE(upload_abc("p1", "a.txt", "text/plain").resolved);
  const std::string id = sequential_id(1);
  const std::string count = R"({"attachmentId": ")" + id + "\"}";
  EXPECT_EQ(call("count_attachment_references", count), resolved("0"));
  EXPECT_EQ(call("add_attachment_reference", reference(id, "wiki", "w1")), resolved("null"));
  // A use is identified by attachment, context type and context id together, so adding the same
  // one again succeeds but the count stays 1.
  EXPECT_EQ(call("add_attachment_reference", reference(id, "wiki", "w1")), resolved("null"));
  EXPECT_EQ(call("count_attachment_references", count), resolved("1"));
  // Any context type is stored as sent.
  EXPECT_EQ(call("add_attachment_reference", reference(id, "Custom kind", "c1")), resolved("null"));
  EXPECT_EQ(call("list_attachment_references", count),
            resolved(R"([{"attachmentId":")" + id +
                     R"(","contextType":"wiki","contextId":"w1"},{"attachmentId":")" + id +
                     R"(","contextType":"Custom kind","contextId":"c1"}])"));

  // Removing a use that was never recorded is no error and answers with the unchanged count of 2.
  EXPECT_EQ(call("remove_attachment_reference", reference(id, "task", "never")), resolved("2"));
  EXPECT_EQ(call("remove_attachment_reference", reference(id, "wiki", "w1")), resolved("1"));
  EXPECT_EQ(call("remove_attachment_reference", reference(id, "Custom kind", "c1")), resolved("0"));
  // With the count at 0 the file is still there: removing the last reference doesn't delete the
  // attachment.
  EXPECT_TRUE(call("get_attachment_path", attachment(id)).resolved);
  EXPECT_EQ(call("count_attachment_references", count), resolved("0"));
}

TEST_F(AttachmentCommands, AnAttachmentIsFoundByItsExactIdOnly) {
  ASSERT_TRUE(upload_abc("p1", "a.txt", "text/plain").resolved);
  // The first 8 characters of a real id, to show that a shortened id matches nothing.
  const std::string prefix = sequential_id(1).substr(0, 8);
  EXPECT_EQ(call("get_attachment_data_url", attachment(prefix)),
            rejected("attachment \"" + prefix + "\" not found in project \"p1\""));
  // The attachment exists, but in p1: the project given is part of the lookup.
  EXPECT_EQ(call("get_attachment_path", attachment(sequential_id(1), "p2")),
            rejected("attachment \"" + sequential_id(1) + "\" not found"));
  EXPECT_EQ(call("count_attachment_references", R"({"attachmentId": ")" + prefix + "\"}"),
            rejected("attachment \"" + prefix + "\" not found in any project"));
  // An id shaped like a path is treated as just another unknown id.
  EXPECT_EQ(call("add_attachment_reference", reference("../p1", "wiki", "w")),
            rejected("attachment \"../p1\" not found in any project"));
  // Deleting what is not there changes nothing.
  EXPECT_EQ(call("delete_attachment", attachment(prefix)), resolved("null"));
  EXPECT_EQ(call("delete_attachment", attachment(sequential_id(1), "nobody")), resolved("null"));
  // A delete answers null whether or not it found anything, so only the list tells the two apart.
  // Here the attachment has survived both misses; the exact id in its own project then removes it.
  EXPECT_NE(call("list_attachments", R"({"projectId": "p1"})").text, "[]");
  EXPECT_EQ(call("delete_attachment", attachment(sequential_id(1))), resolved("null"));
  EXPECT_EQ(call("list_attachments", R"({"projectId": "p1"})"), resolved("[]"));
}

TEST_F(AttachmentCommands, AnAttachmentsFolderLinkedOutOfTheDataFolderIsNeverFollowed) {
  // A link planted where the project's attachments folder was leads to a folder elsewhere that
  // holds an attachment: a delete must not remove it, and an upload must not write there.
  ASSERT_TRUE(upload_abc("p1", "a.txt", "text/plain").resolved);
  const test_support::TempFolder outside;
  // Moving the real folder keeps its contents intact, so the link leads to an attachment that
  // could be found and deleted if it were followed. A rename works only within one file system.
  std::filesystem::rename(data("p1/attachments"), outside / "attachments");
  std::filesystem::create_directory_symlink(outside / "attachments", data("p1/attachments"));
  const auto files_outside = [&outside] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(outside / "attachments")) {
      names.push_back(entry.path().filename());
    }
    // Directory iteration has no fixed order, so the names are sorted before the two listings are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files_outside();

  (void)call("delete_attachment", attachment(sequential_id(1)));
  // Sends the same bytes as the copy outside, so the call would also succeed if the duplicate were
  // found through the link.
  EXPECT_FALSE(upload_abc("p1", "b.txt", "text/plain").resolved);
  EXPECT_EQ(files_outside(), before);
  // The listing compares names only; reading the file also shows that its content wasn't
  // overwritten.
  EXPECT_EQ(read_file(outside / ("attachments/" + sequential_id(1) + ".txt")), "abc");
}

TEST_F(AttachmentCommands, PickedFileIsStoredUnderItsNameWithTheTypeItsExtensionNames) {
  // No answer is queued, so nothing is picked: the command resolves to null, with no error, after
  // asking exactly once.
  EXPECT_EQ(call("pick_and_upload_attachment", R"({"projectId": "p1"})"), resolved("null"));
  ASSERT_EQ(pickers_.requests.size(), 1u);
  EXPECT_EQ(pickers_.requests[0],
            (PickRequest{PickRequest::Kind::kFile, "Choose file to attach", std::nullopt}));

  // A name without an extension falls back to application/octet-stream.
  const std::string bare = home_ / "notes";
  write_file(bare, "plain");
  Answer answer = pick_and_upload(bare);
  EXPECT_NE(answer.text.find(R"("filename":"notes","mimeType":"application/octet-stream")"),
            std::string::npos)
      << answer.text;
  // Picking the same file again gives the same record, as a repeated upload does.
  EXPECT_EQ(pick_and_upload(bare), answer);

  const std::string shouting = home_ / "PICTURE.PNG";
  write_file(shouting, "png bytes");
  answer = pick_and_upload(shouting);
  EXPECT_NE(answer.text.find(R"("filename":"PICTURE.PNG","mimeType":"image/png")"),
            std::string::npos)
      << answer.text;
  // This is id 2 although it is the third file picked, because the repeated pick of "notes" stored
  // nothing new. The type is found in spite of the capitals, and the stored extension is lower
  // case.
  EXPECT_EQ(call("get_attachment_path", attachment(sequential_id(2))),
            resolved("\"" + data("p1/attachments/" + sequential_id(2) + ".png") + "\""));

  // The slash binds tighter than the plus, so the path is joined before the message is put
  // together around it.
  EXPECT_EQ(pick_and_upload(home_ / "gone.txt"),
            rejected("open " + home_ / "gone.txt" + ": No such file or directory (os error 2)"));
}

TEST_F(AttachmentCommands, ContentOverTheLimitIsRefusedAndNothingIsStored) {
  const std::string big = home_ / "big.bin";
  write_file(big, "");
  // Stretches the empty file to one byte over the limit without writing its content, which keeps
  // the test quick.
  ASSERT_EQ(::truncate(big.c_str(), attachments_api::kMaxAttachmentBytes + 1), 0);
  EXPECT_EQ(pick_and_upload(big), rejected("attachment is too large (max 100 MB)"));

  // Calls the function behind the command directly, since sending this much through the dispatcher
  // would need a JSON array with an entry for each byte. The limit thus holds for bytes handed
  // over as well as for a picked file.
  std::vector<std::uint8_t> bytes(attachments_api::kMaxAttachmentBytes + 1, 'x');
  EXPECT_EQ(
      attachments_api::upload(*state_, "p1", "big.bin", "", std::move(bytes)).error().display(),
      "attachment is too large (max 100 MB)");
  // Neither refusal may leave a record behind.
  EXPECT_EQ(call("list_attachments", R"({"projectId": "p1"})"), resolved("[]"));
}

}  // namespace
}  // namespace tessel
