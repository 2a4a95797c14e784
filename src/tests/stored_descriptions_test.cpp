// The command and transfer-record descriptions compared byte for byte with the copy stored in
// data/command_descriptions.txt: the one-line form of every command, then the whole JSON text the
// page's client is generated from. A change of a description shows here first; when it is meant,
// the differing text written beside the test binary replaces the stored copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_registry/descriptions.hpp"
#include "command_registry/descriptions_json.hpp"

namespace tessel::command_registry {
namespace {

std::string derived_descriptions() {
  dto::TypeCollection types;
  std::string text;
  for (const CommandDescription& description : describe_commands(types)) {
    text += to_text(description) + "\n";
  }
  return text + "\n" + descriptions_json().dump(2) + "\n";
}

std::string stored_descriptions() {
  std::ifstream file(std::filesystem::path(TESSEL_APP_TEST_DATA) / "command_descriptions.txt",
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(StoredDescriptions, DerivedDescriptionsMatchTheStoredCopyByteForByte) {
  const std::string derived = derived_descriptions();
  const std::string stored = stored_descriptions();
  ASSERT_FALSE(stored.empty()) << "the stored copy is missing";
  if (derived == stored) return;
  std::size_t line = 1;
  std::size_t index = 0;
  for (; index < derived.size() && index < stored.size() && derived[index] == stored[index];
       ++index) {
    if (derived[index] == '\n') ++line;
  }
  const std::filesystem::path written = "command_descriptions.actual.txt";
  std::ofstream(written, std::ios::binary) << derived;
  ADD_FAILURE() << "the descriptions differ from the stored copy from line " << line
                << "; the derived text is in " << std::filesystem::absolute(written);
}

}  // namespace
}  // namespace tessel::command_registry
