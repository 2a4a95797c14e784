/*
 * Runs AttachmentLinks over a file store in a temporary folder, to show that it turns a domain
 * context type into the word the store keeps, and hands on the store's counts and errors. A fixed
 * clock and sequential ids keep the runs repeatable.
 */
#include "app/attachment_links.hpp"

#include <gtest/gtest.h>

#include "support/command_fixture.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::state {
namespace {

TEST(AttachmentLinks, CountsUsesUnderTheContextWord) {
  test_support::TempFolder data;
  auto files =
      attachments::FileStore::open(
          data.path(), std::make_shared<clock::FixedClock>(time::GoTime{1'700'000'000, 0, 0}),
          std::make_shared<ids::SequentialIds>(), file::posix_file_system())
          .value();
  // Makes p1 a project folder with its project.json before anything is saved into it.
  testing::write_file(data / "p1/project.json", "{}");
  const domain::Attachment saved = files->save("p1", "a.txt", "text/plain", "abc").value();
  AttachmentLinks links(files);

  ASSERT_TRUE(links.add_reference(saved.id, domain::ContextType::kProject, "p1").has_value());
  ASSERT_TRUE(links.add_reference(saved.id, domain::ContextType::kStandup, "s1").has_value());
  // Read from the store itself, so the words checked are those it holds, in the order the uses
  // were added.
  const auto references = files->list_references(saved.id).value();
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].context_type, "project");
  EXPECT_EQ(references[1].context_type, "standup");

  // The result is the number of uses left, not the number removed: two become 1, then 0.
  EXPECT_EQ(links.remove_reference(saved.id, domain::ContextType::kProject, "p1"), 1u);
  EXPECT_EQ(links.remove_reference(saved.id, domain::ContextType::kStandup, "s1"), 0u);
  EXPECT_EQ(files->list_references(saved.id).value().size(), 0u);
}

TEST(AttachmentLinks, AFailureCarriesTheStoresText) {
  test_support::TempFolder data;
  auto files =
      attachments::FileStore::open(
          data.path(), std::make_shared<clock::FixedClock>(time::GoTime{1'700'000'000, 0, 0}),
          std::make_shared<ids::SequentialIds>(), file::posix_file_system())
          .value();
  AttachmentLinks links(files);
  auto added = links.add_reference("missing", domain::ContextType::kWiki, "w1");
  ASSERT_FALSE(added.has_value());
  // Compared with the store's own answer to the same request, so the test doesn't depend on the
  // wording.
  EXPECT_EQ(added.error().display(),
            files->add_reference("missing", "wiki", "w1").error().display());
}

}  // namespace
}  // namespace tessel::state
