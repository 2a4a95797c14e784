// A project's deletion that fails at its last step, as when something writes into the project's
// folder while it goes: the deletion reports the failure and the project is still listed, so that
// it can be deleted again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"
#include "support/workspace.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store {
namespace {

using file::testing::Fault;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using testing::TempFolder;

constexpr std::string_view kProject = "00000000-0000-4000-8000-000000000001";

TEST(ProjectRemoval, AFailedLastStepLeavesTheProjectListed) {
  TempFolder root;
  std::filesystem::copy(testing::kWorkspaceFixture, root.path(),
                        std::filesystem::copy_options::recursive);
  const std::string folder = root / std::string(kProject);
  const std::string marker = testing::read_file_or_missing(folder + "/project.json");
  FaultyFileSystem disk;
  auto stores = Stores::open(root.path(), testing::workspace_clock(),
                             std::make_shared<ids::SequentialIds>(), disk);
  ASSERT_TRUE(stores.has_value());
  disk.inject(Fault{.step = Step::kRemoveFolder, .code = ENOTEMPTY, .path = folder});

  const auto removed = (*stores)->projects().delete_(kProject);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().display(), folder + ": Directory not empty (os error 39)");
  EXPECT_EQ(testing::read_file_or_missing(folder + "/project.json"), marker);
  const auto listed = (*stores)->projects().list();
  ASSERT_TRUE(listed.has_value()) << listed.error().display();
  EXPECT_TRUE(std::ranges::any_of(
      *listed, [](const domain::Project& project) { return project.id == kProject; }));

  EXPECT_TRUE((*stores)->projects().delete_(kProject).has_value());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace tessel::store
