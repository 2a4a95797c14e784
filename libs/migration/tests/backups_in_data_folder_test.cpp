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
#include "tessel/migration/backup.hpp"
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

// A backups folder in one of the data folder's work names, which the app removes with what they
// hold: refused where it is checked, by its path or through a link, before anything is written.
TEST_F(BackupsInDataFolderTest, ABackupsFolderInAWorkNameIsRefused) {
  write("p1/project.json", R"({"id": "p1"})");
  const std::string outside = home_.path() + "/elsewhere";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(data_dir_ + "/.tessel-replaced-2");
  std::filesystem::create_symlink(data_dir_ + "/.tessel-replaced-2", home_.path() + "/link");
  const struct {
    std::string backups;
    std::string work;  // the work folder named, or "" where the folder is accepted
  } cases[] = {
      {data_dir_ + "/.tessel-restore/old", data_dir_ + "/.tessel-restore"},
      {data_dir_ + "/.tessel-replaced-1", data_dir_ + "/.tessel-replaced-1"},
      {data_dir_ + "/./.tessel-replaced-1/deeper/", data_dir_ + "/.tessel-replaced-1"},
      {data_dir_ + "/.tessel-migration", data_dir_ + "/.tessel-migration"},
      {home_.path() + "/link/later", data_dir_ + "/.tessel-replaced-2"},
      // Names only like the work names are the person's own.
      {data_dir_ + "/.tessel-notes", ""},
      {data_dir_ + "/.tessel-replaced-x", ""},
      {outside, ""},
  };
  for (const auto& one : cases) {
    write("settings.json", R"({"dataVersion": 13, "backupsDir": ")" + one.backups + R"("})");
    testing::write_zip(outside + "/backup-20240101-000000.zip",
                       {{"p9/project.json", "{}"}, {"manifest.json", R"({"dataVersion": 13})"}});
    const auto checked = backup::check_backups_folder(environment().context, one.backups);
    if (one.work.empty()) {
      EXPECT_TRUE(checked.has_value()) << one.backups << ": " << checked.error().display();
      continue;
    }
    const std::string refusal = one.backups + ": the backups folder lies in " + one.work +
                                ", which the app keeps for its own work and removes; backups "
                                "need a folder of their own";
    ASSERT_FALSE(checked.has_value()) << one.backups;
    EXPECT_EQ(checked.error().display(), refusal);
    const auto before = testing::files_of(data_dir_);
    const auto created = catalogue::create(environment());
    ASSERT_FALSE(created.has_value()) << one.backups;
    EXPECT_EQ(created.error().display(), refusal);
    EXPECT_EQ(testing::files_of(data_dir_), before) << one.backups;
  }
  // A restore with such a folder in the settings is refused before it changes anything.
  std::filesystem::copy_file(outside + "/backup-20240101-000000.zip",
                             data_dir_ + "/.tessel-replaced-2/backup-20240101-000000.zip");
  write("settings.json",
        R"({"dataVersion": 13, "backupsDir": ")" + data_dir_ + R"(/.tessel-replaced-2"})");
  const auto before = testing::files_of(data_dir_);
  const auto restored = catalogue::restore(environment(), "backup-20240101-000000.zip");
  ASSERT_FALSE(restored.has_value());
  EXPECT_NE(restored.error().display().find("which the app keeps for its own work"),
            std::string::npos)
      << restored.error().display();
  EXPECT_EQ(testing::files_of(data_dir_), before);
}

}  // namespace
}  // namespace tessel::migration
