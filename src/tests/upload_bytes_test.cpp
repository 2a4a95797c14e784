// An upload's content sent as bytes beside the JSON arguments, as the page sends it: the bytes
// reach the attachment store unchanged and are moved into the work rather than copied, the other
// arguments are read from the JSON as ever, and a member sent as bytes reads as nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/arguments.hpp"
#include "support/command_fixture.hpp"

namespace tessel {
namespace {

using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;

// Sends upload_attachment its content as raw bytes next to the JSON and checks the stored file,
// the refusals and the hand-over of the bytes. upload() builds the arguments, with bytes_key
// naming the argument that the bytes stand for, and send() passes them to the runner with the
// fixture's state and no page. Plain JSON goes through the same send(), so both forms can be
// compared. The last test builds a CommandRequest directly, without the runner.
class UploadBytes : public testing::CommandFixture {
 protected:
  UploadBytes() { make_project("p1"); }

  testing::Answer send(std::string_view name, CommandArguments arguments) {
    return testing::call(runner_,
                         CommandContext{.state = state_.get(), .app = &app_, .page = nullptr}, name,
                         std::move(arguments));
  }

  static ArgumentsWithBytes upload(std::vector<std::uint8_t> bytes,
                                   std::string filename = "a.bin") {
    return ArgumentsWithBytes{
        .json = {{"projectId", "p1"}, {"filename", std::move(filename)}, {"mimeType", "x/y"}},
        .bytes_key = "data",
        .bytes = std::move(bytes)};
  }
};

TEST_F(UploadBytes, TheBytesAreStoredAsSent) {
  std::vector<std::uint8_t> content(70'000);
  // The factor 7 shares no divisor with 256, so the pattern runs through every byte value, zero
  // included, before repeating; at i = 37, 259 is stored as 3.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  const testing::Answer answer = send("upload_attachment", upload(content));
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_NE(answer.text.find(R"("filename":"a.bin","mimeType":"x/y","size":70000)"),
            std::string::npos)
      << answer.text;
  EXPECT_EQ(read_file(data("p1/attachments/" + sequential_id(1) + ".bin")),
            std::string(content.begin(), content.end()));
  // The same content as JSON numbers, the form the arguments may also take, is the same file.
  nlohmann::json numbers = nlohmann::json::array();
  for (std::uint8_t byte : content) numbers.push_back(byte);
  const testing::Answer again =
      send("upload_attachment", nlohmann::json{{"projectId", "p1"},
                                               {"filename", "b.bin"},
                                               {"mimeType", ""},
                                               {"data", std::move(numbers)}});
  // Name and type differ, yet the answer is the first one, "a.bin" included: the same content
  // gives back the record already stored.
  EXPECT_EQ(again.text, answer.text);
}

TEST_F(UploadBytes, AMemberSentAsBytesReadsAsBytesOnlyAndTheOthersAsEver) {
  ArgumentsWithBytes named_by_bytes = upload({1, 2, 3});
  // The JSON still holds a filename too; bytes_key wins, so the argument is refused as bytes. data
  // is supplied as JSON so that it is not the missing one.
  named_by_bytes.bytes_key = "filename";
  named_by_bytes.json["data"] = nlohmann::json::array({1});
  EXPECT_EQ(send("upload_attachment", std::move(named_by_bytes)),
            rejected("invalid args `filename` for command `upload_attachment`: command "
                     "upload_attachment expected a value for key filename but the IPC call used "
                     "a bytes payload"));
  ArgumentsWithBytes missing = upload({1});
  missing.json.erase("mimeType");
  EXPECT_EQ(send("upload_attachment", std::move(missing)),
            rejected("invalid args `mimeType` for command `upload_attachment`: command "
                     "upload_attachment missing required key mimeType"));
  EXPECT_EQ(
      send("upload_attachment", upload({1}, std::string(kMostOneLineBytes + 1, 'f'))),
      rejected("invalid args `filename` for command `upload_attachment`: invalid length " +
               std::to_string(kMostOneLineBytes + 1) + ", expected a one-line text of at most " +
               std::to_string(kMostOneLineBytes) + " bytes"));
  // None of the three refused uploads left an attachment behind.
  EXPECT_EQ(send("list_attachments", nlohmann::json{{"projectId", "p1"}}), resolved("[]"));
}

TEST_F(UploadBytes, ARequestHandsItsBytesOverOnce) {
  CommandRequest request("upload_attachment", upload({9, 8, 7}), nullptr, {});
  // Asking under another key gives nothing and leaves the bytes in place for the right one.
  EXPECT_EQ(request.take_attached_bytes("projectId"), std::nullopt);
  EXPECT_EQ(request.take_attached_bytes("data"), (std::vector<std::uint8_t>{9, 8, 7}));
  // The take before moved the bytes out, so a second one gives no value at all, not an empty
  // vector.
  EXPECT_EQ(request.take_attached_bytes("data"), std::nullopt);
}

}  // namespace
}  // namespace tessel
