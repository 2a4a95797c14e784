/*
 * Exercises the wiki service on a test workspace: titles, sibling positions, renaming, deletion of
 * whole subtrees and listing. Pages are made through the service, or put straight into the
 * repository when a test needs positions the service would not pick. Content is added through the
 * node service, which shares the same storage, so page reads and deletions see it. The deletion
 * test adds a recording reconciler to check which attachments are released, and when.
 */
#include <gtest/gtest.h>

#include "support/embeds.hpp"
#include "support/recording_reconciler.hpp"
#include "support/task_fixture.hpp"
#include "support/workspace.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/service/wiki.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using domain::WikiPage;
using testing::error_text;

constexpr std::string_view kProject = "p1";

// Fixture whose services and direct repository reads work on one workspace, built anew for each
// test.
class WikiServiceTest : public ::testing::Test {
 protected:
  WikiServiceTest() { workspace.add_project(std::string(kProject)); }

  WikiService wiki() const { return WikiService(workspace.services); }
  const store::WikiRepository& pages() const { return workspace.repositories->wiki(); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed create
  // is reported and the test goes on with an empty page.
  WikiPage create(std::string_view title, std::optional<std::string> parent = std::nullopt) {
    auto made = wiki().create(kProject, parent, title);
    EXPECT_TRUE(made.has_value()) << error_text(made);
    return made.value_or(WikiPage{});
  }
  // Stores a page at `position` directly, as a page written elsewhere would be.
  WikiPage stored_at(std::int64_t position, std::optional<std::string> parent = std::nullopt) {
    // The id is not set here; callers take it from the page the repository returns. Going around
    // the service allows gaps and negative positions.
    WikiPage page;
    page.project_id = std::string(kProject);
    page.parent_page_id = std::move(parent);
    page.title = "Stored";
    page.position = position;
    return pages().create(std::move(page)).value();
  }
  // Gives the page a content node.
  void add_block(const std::string& page_id) {
    const auto made = NodeService(workspace.services)
                          .create({.node_type = "urn:hd:node:wiki-block",
                                   .parent_id = std::nullopt,
                                   .context_id = page_id,
                                   .context_type = ContextType::kWiki,
                                   .position = -1,
                                   .content = std::nullopt});
    // ASSERT leaves just this helper; the calling test carries on after the failure is recorded.
    ASSERT_TRUE(made.has_value()) << error_text(made);
  }
  // Keeps the service's listing order, so comparing the result checks order as well as membership.
  std::vector<std::string> listed_ids() const {
    std::vector<std::string> ids;
    const std::vector<WikiPage> listed = wiki().list_by_project(kProject).value();
    for (const WikiPage& page : listed) ids.push_back(page.id);
    return ids;
  }

  testing::Workspace workspace;
};

TEST_F(WikiServiceTest, CreateTrimsTheTitleAndRefusesAnEmptyOne) {
  const WikiPage page = create(" \t Plans\t ");
  EXPECT_EQ(page.title, "Plans");
  EXPECT_EQ(page.project_id, kProject);
  EXPECT_FALSE(page.parent_page_id.has_value());
  EXPECT_EQ(page.created_at, workspace.clock->now());
  EXPECT_EQ(pages().get_by_id(page.id).value(), page);
  EXPECT_EQ(error_text(wiki().create(kProject, std::nullopt, " \t ")), "title cannot be empty");
  // The refused title left no page behind.
  EXPECT_EQ(listed_ids(), std::vector<std::string>{page.id});
}

TEST_F(WikiServiceTest, CreatePlacesAPageAfterItsLastSiblingAndNeverBelowZero) {
  // Positions are counted per parent: the two top-level pages get 0 and 1, and children start
  // their own sequence.
  EXPECT_EQ(create("First").position, 0);
  const WikiPage parent = create("Parent");
  EXPECT_EQ(parent.position, 1);
  // Stored out of order and with a gap, so the new child's position must come from the highest
  // sibling: 4 gives 5. Counting siblings would give 3, and following the last one stored would
  // give 2.
  stored_at(0, parent.id);
  stored_at(4, parent.id);
  stored_at(1, parent.id);
  EXPECT_EQ(create("Child", parent.id).position, 5);

  // The highest sibling is at -1, so the next page lands on 0 and the one after it on 1.
  stored_at(-3, "negative");
  stored_at(-1, "negative");
  EXPECT_EQ(create("Under negatives", "negative").position, 0);
  // A parent that no page has is not looked up.
  EXPECT_EQ(create("Again", "negative").position, 1);
}

TEST_F(WikiServiceTest, RenameTrimsAndStampsAndKeepsTheRest) {
  const WikiPage page = create("Old");
  add_block(page.id);
  // Read again after the block was added, so the baseline includes whatever adding content changed
  // on the page.
  const WikiPage before = pages().get_by_id(page.id).value();

  // A new time makes the stamp left by rename distinguishable from the earlier ones.
  workspace.clock->set(testing::at(1'800'000'000));
  ASSERT_TRUE(wiki().rename(page.id, "  New  "));
  // Changing two fields on a copy and comparing whole pages also catches a rename that alters
  // something else.
  WikiPage expected = before;
  expected.title = "New";
  expected.updated_at = testing::at(1'800'000'000);
  EXPECT_EQ(pages().get_by_id(page.id).value(), expected);

  EXPECT_EQ(error_text(wiki().rename(page.id, "  ")), "title cannot be empty");
  EXPECT_EQ(error_text(wiki().rename("missing", "Title")), "not found");
}

TEST_F(WikiServiceTest, DeleteRemovesThePageWithEveryPageBelowIt) {
  // The tree is Top with children Page and Sibling, then Child under Page and Grandchild under
  // Child. Deleting Page must reach two levels down yet spare its parent and sibling.
  const WikiPage top = create("Top");
  const WikiPage page = create("Page", top.id);
  const WikiPage sibling = create("Sibling", top.id);
  const WikiPage child = create("Child", page.id);
  const WikiPage grandchild = create("Grandchild", child.id);
  ASSERT_TRUE(wiki().delete_(page.id));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{top.id, sibling.id}));
  EXPECT_EQ(error_text(pages().get_by_id(grandchild.id)), "not found");
  EXPECT_EQ(error_text(wiki().delete_(page.id)), "not found");
}

TEST_F(WikiServiceTest, EachDeletedPageReleasesWhatItsContentEmbeddedOnceItIsGone) {
  const auto reconciler = std::make_shared<testing::RecordingReconciler>();
  // Uses the same repositories as the fixture, so pages made by create() are visible here, but
  // with a reconciler attached to record calls.
  const Services services = Services(workspace.repositories, workspace.services.file_system(),
                                     workspace.clock, workspace.ids)
                                .with_attachments(reconciler);
  const WikiPage top = create("Top");
  const WikiPage child = create("Child", top.id);
  // Adds a node with the given content to a page and returns its id, so that a later node can name
  // it as parent.
  const auto put = [&](const std::string& page_id, std::string_view type,
                       std::optional<std::string> parent, domain::AttributeMap content) {
    auto made = NodeService(services).create({.node_type = std::string(type),
                                              .parent_id = std::move(parent),
                                              .context_id = page_id,
                                              .context_type = ContextType::kWiki,
                                              .position = -1,
                                              .content = std::move(content)});
    EXPECT_TRUE(made.has_value()) << error_text(made);
    return made.value_or(domain::Node{}).id;
  };
  const std::string block = put(child.id, "urn:hd:node:wiki-block", std::nullopt, {});
  // The embeds sit in a nested node and repeat "b", to show that content below the top level
  // counts and that repeats collapse.
  put(child.id, "urn:hd:node:wiki-content-group", block, testing::embedding({"b", "a", "b"}));
  // The top page embeds an attachment in a plain text node, for which no release is expected
  // below.
  put(top.id, "urn:hd:node:text", std::nullopt, testing::embedding({"not recorded"}));
  (void)reconciler->take_calls();  // what the new content recorded
  // Looks at the child page's file during each call, telling whether the release came before or
  // after its deletion.
  reconciler->note = [&] {
    return workspace.file(std::string(kProject) + "/wiki/" + child.id + ".json") == "<missing>"
               ? "deleted"
               : "stored";
  };

  // Deleting the parent is enough to release what the child embedded.
  ASSERT_TRUE(WikiService(services).delete_(top.id));
  // One call per distinct attachment, in sorted order: "b", "a", "b" gives a, then b. Both find
  // the page's file already gone.
  EXPECT_EQ(reconciler->take_calls(),
            (std::vector<std::string>{"remove a wiki " + child.id + " (deleted)",
                                      "remove b wiki " + child.id + " (deleted)"}));
}

TEST_F(WikiServiceTest, ListingWithNodesKeepsTheListingOrder) {
  // Stored in the reverse of their positions, so a listing in creation order would fail.
  const WikiPage second = stored_at(2);
  const WikiPage first = stored_at(1);
  // Just one page gets a node, which checks that content is attached to the right page after
  // ordering.
  add_block(second.id);
  const auto listed = wiki().list_by_project_with_nodes(kProject).value();
  ASSERT_EQ(listed.size(), 2u);
  // Each listed page must equal the one read singly from the repository, so both ways of reading
  // agree.
  EXPECT_EQ(listed[0], pages().get_by_id(first.id).value());
  EXPECT_EQ(listed[1], pages().get_by_id(second.id).value());
  EXPECT_EQ(listed[1].nodes.size(), 1u);
}

}  // namespace
}  // namespace tessel::service
