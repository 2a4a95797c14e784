/*
 * Checks how the titled file and folder pickers turn the outcome of a native dialog into a
 * command's answer. Each test queues outcomes on a fake, and a pick takes the next one in order,
 * so the queue has to match the calls below it. The fake also records what was asked, which lets
 * title, filter and kind be compared afterwards.
 */
#include "command/pickers.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "support/fake_pickers.hpp"

namespace tessel::commands {
namespace {

using testing::FakePickers;

TEST(Pickers, FileAnswersThePathOrNothing) {
  FakePickers pickers;
  AppHandle app(pickers);
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/tmp/a b.png"});
  pickers.answers.push_back(std::nullopt);
  const FileFilter images{"Images", {"png", "jpg"}};
  EXPECT_EQ(pick_file_titled(app, "Choose project image", images).value(),
            std::optional<std::string>("/tmp/a b.png"));
  EXPECT_EQ(pick_file_titled(app, "Choose file to attach", std::nullopt).value(),
            std::optional<std::string>());
  // Stops the test here when a request is absent, because the lines below index into the list.
  ASSERT_EQ(pickers.requests.size(), 2u);
  EXPECT_EQ(pickers.requests[0],
            (PickRequest{PickRequest::Kind::kFile, "Choose project image", images}));
  EXPECT_EQ(pickers.requests[1].filter, std::nullopt);
}

TEST(Pickers, FolderAnswersTextAndTheEmptyTextWhenCancelled) {
  FakePickers pickers;
  AppHandle app(pickers);
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/data/caf\xC3\xA9"});
  pickers.answers.push_back(std::nullopt);
  // The byte FF and the cut-off sequence E2 82 are two separate faults in the UTF-8, so each
  // becomes one U+FFFD and the "x" after them survives.
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/data/\xFF\xE2\x82x"});
  EXPECT_EQ(pick_folder_titled(app, "Select data directory"), "/data/caf\xC3\xA9");
  EXPECT_EQ(pick_folder_titled(app, "Select backups folder"), "");
  EXPECT_EQ(pick_folder_titled(app, "Select data directory"), "/data/\xEF\xBF\xBD\xEF\xBF\xBDx");
  EXPECT_EQ(pickers.requests[0].kind, PickRequest::Kind::kFolder);
}

TEST(Pickers, FileUrisBecomeLocalPathsAndOthersFail) {
  FakePickers pickers;
  AppHandle app(pickers);
  // An empty host and "localhost" both mean this machine and are dropped, and %20 is decoded to a
  // space. Another scheme fails with the whole URI in the text.
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kUri, "file:///home/a%20b/c.png"});
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kUri, "file://localhost/x"});
  pickers.answers.push_back(PickedLocation{PickedLocation::Form::kUri, "sftp://host/x"});
  EXPECT_EQ(pick_file_titled(app, "t", std::nullopt).value(),
            std::optional<std::string>("/home/a b/c.png"));
  EXPECT_EQ(pick_file_titled(app, "t", std::nullopt).value(), std::optional<std::string>("/x"));
  EXPECT_EQ(pick_file_titled(app, "t", std::nullopt).error().display(),
            "sftp://host/x is not a local file");
}

TEST(Pickers, AFailureIsThePickersText) {
  FakePickers pickers;
  AppHandle app(pickers);
  pickers.answers.push_back(std::unexpected(PickerError("the file chooser could not be shown")));
  EXPECT_EQ(pick_folder_titled(app, "t").error().display(), "the file chooser could not be shown");
}

}  // namespace
}  // namespace tessel::commands
