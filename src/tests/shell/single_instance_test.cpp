// The bus name of the instance that serves a settings folder: one per folder, and always a valid
// application id whatever bytes the folder's path holds.
#include "shell/single_instance.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessel::shell {
namespace {

TEST(SingleInstance, EachSettingsFolderHasItsOwnValidName) {
  const std::string folders[] = {
      "/home/ada/Library/Application Support/hearthdesk",
      "/home/bob/Library/Application Support/hearthdesk",
      "/tmp/tessel-e2e-1/home/Library/Application Support/hearthdesk",
      "/",
      std::string("/home/\xff\xfe/caf\xc3\xa9 \"x\"/Library"),
      "/" + std::string(4000, 'a'),
  };
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    const std::string id = instance_id(folder);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    EXPECT_TRUE(id.starts_with("app.tessel.desktop.")) << id;
    EXPECT_EQ(instance_id(folder), id);
    names.insert(id);
  }
  EXPECT_EQ(names.size(), std::size(folders));
}

}  // namespace
}  // namespace tessel::shell
