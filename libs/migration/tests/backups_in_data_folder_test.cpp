// A backups folder set to the data folder itself (by hand in the settings, or chosen before this
// was refused): every backup and restore refuses it, naming both folders, so no restore trades
// the archives out with the folder's content and no archive is ever lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <shared_mutex>

#include "shared/data_folder.hpp"
#include "shared/migration_home.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/catalogue.hpp"

namespace tessel::migration {
namespace {

using store::testing::write_file;

using BackupsInDataFolderTest = testing::MigrationHomeTest;

TEST_F(BackupsInDataFolderTest, BackupsAndRestoresRefuseItAndNoArchiveIsLost) {
  write("settings.json", R"({"dataVersion": 13, "backupsDir": ")" + data_dir_ + R"("})");
  write("p1/project.json", R"({"id": "p1"})");
  // An archive already there, as a backup made before this was refused left it.
  testing::write_zip(data_dir_ + "/backup-20240101-000000.zip",
                     {{"p9/project.json", "{}"}, {"manifest.json", R"({"dataVersion": 13})"}});
  const std::string refusal = data_dir_ + ": the backups folder is the data folder " + data_dir_ +
                              "; backups need a folder of their own, as a restore replaces what "
                              "the data folder holds";

  const auto first = catalogue::create(environment());
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().display(), refusal);
  write("p2/project.json", R"({"id": "p2"})");
  ASSERT_FALSE(catalogue::create(environment()).has_value());
  const auto before = testing::files_of(data_dir_);

  const auto restored = catalogue::restore(environment(), "backup-20240101-000000.zip");
  ASSERT_FALSE(restored.has_value());
  EXPECT_EQ(restored.error().display(), refusal);
  EXPECT_EQ(testing::files_of(data_dir_), before);
  EXPECT_EQ(testing::unzip_test(data_dir_ + "/backup-20240101-000000.zip"), 0);
  const auto listed = catalogue::list(environment());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().filename, "backup-20240101-000000.zip");
}

}  // namespace
}  // namespace tessel::migration
