// Which relative paths name the settings file: only one plain name directly in the data folder,
// when the settings file lies directly in the data folder, compared ignoring ASCII case and
// without asking the disk.
#include "tessel/migration/context.hpp"

#include <gtest/gtest.h>

#include "tessel/file/file_system.hpp"

namespace tessel::migration {
namespace {

TEST(ContextTest, TellsTheSettingsFile) {
  struct Case {
    std::string data_dir;
    std::optional<std::string> settings_file;
    std::string relative;
    bool expected;
  };
  const Case cases[] = {
      {"/home/u/hd", "/home/u/hd/settings.json", "settings.json", true},
      {"/home/u/hd/", "/home/u/hd/settings.json", "settings.json", true},
      {"/home/u/hd", "/HOME/U/HD/Settings.JSON", "settings.json", true},
      {"/home/u/hd", "/home/u/./hd//settings.json", "SETTINGS.json", true},
      {"/home/u/hd", "/home/u/hd/settings.json", "p/settings.json", false},
      {"/home/u/hd", "/home/u/hd/settings.json", "./settings.json", false},
      {"/home/u/hd", "/home/u/hd/sub/settings.json", "settings.json", false},
      {"/home/u/hd", "/home/u/x/../hd/settings.json", "settings.json", false},
      {"/home/u/hd", "/home/u/hd/settings.json", "", false},
      {"/home/u/hd", "/home/u/hd/settings.json", "..", false},
      {"/home/u/hd", std::nullopt, "settings.json", false},
      {"/home/u/hd", "settings.json", "settings.json", false},
      {"", "settings.json", "settings.json", true},
  };
  for (const Case& c : cases) {
    const Context context{c.data_dir, c.settings_file, &file::posix_file_system()};
    EXPECT_EQ(context.is_settings_file(c.relative), c.expected)
        << c.data_dir << " " << c.settings_file.value_or("(none)") << " " << c.relative;
  }
}

}  // namespace
}  // namespace tessel::migration
