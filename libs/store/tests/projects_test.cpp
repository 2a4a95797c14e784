/*
 * Runs the project store on real temporary folders, where a visible folder is a project by holding
 * project.json. Fixture tests put files in place by hand or through the store, set the clock, and
 * compare both the answers and what is left on disk. Two tables of cases stand apart with folders
 * of their own: one changes files behind the store between two lists, to show that a held list is
 * never served stale, and the other goes through the kinds of entries a data folder can have, with
 * faults injected where a disk would have to fail.
 */
#include "tessel/store/projects.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/held_folders.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

using domain::Node;
using domain::NodeList;
using domain::Project;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::make_folder;
using testing::one_node;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

Project project(std::string id, std::string name = "name") {
  Project result;
  result.id = std::move(id);
  result.name = std::move(name);
  return result;
}

class ProjectsTest : public ::testing::Test {
 protected:
  // Writes `record` as the project.json of the folder `folder_name`.
  void put(const std::string& folder_name, const Project& record) {
    make_folder(root_ / folder_name);
    ASSERT_TRUE(
        fs::write_json(file::posix_file_system(), root_ / (folder_name + "/project.json"), record)
            .has_value());
  }

  TempFolder root_;
  testing::Sources sources_;
  // Built from root_ and sources_, which therefore have to be declared above it.
  Projects projects_ =
      *Projects::open(root_.path(), sources_.clock, sources_.ids, file::posix_file_system());
};

TEST_F(ProjectsTest, ListsOnlyVisibleFoldersHoldingProjectJsonOldestFirst) {
  EXPECT_TRUE(projects_.list()->empty());
  Project b = project("b");
  b.created_at = at(5);
  Project a = project("a");
  a.created_at = clock::GoTime{5, 0, 7200};  // the same instant with another offset
  Project hidden = project(".hidden");
  // If the hidden folder counted, its time of 1 would put it first in the list.
  hidden.created_at = at(1);
  put("b", b);
  put("a", a);
  put(".hidden", hidden);
  make_folder(root_ / "tasks");
  write_file(root_ / "reminders/r.json", "{}");
  write_file(root_ / "loose.json", "{}");
  // A link to a's folder: were it followed, a would be listed twice.
  ASSERT_EQ(::symlink((root_ / "a").c_str(), (root_ / "link").c_str()), 0);

  const auto listed = projects_.list();
  ASSERT_TRUE(listed) << listed.error().display();
  // Both were created at the instant 5, so the tie is settled as a before b, even though b was
  // written first.
  EXPECT_EQ(ids_of(*listed), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProjectsTest, ListDropsNodesThatGetByIdKeeps) {
  Project stored = project("p");
  stored.nodes = one_node("n1");
  put("p", stored);
  EXPECT_TRUE(projects_.list()->front().nodes.empty());
  // Equality covers the nodes as well, so the list has to drop them from its own copy and leave
  // the file as it was.
  EXPECT_EQ(*projects_.get_by_id("p"), stored);
}

// The list is held between calls only while nothing changed: each change made by hand between two
// lists is seen by the second, whatever it keeps of the file's size and times.
TEST(ProjectListHeldTest, AListSeesEachChangeMadeByHandSinceTheListBefore) {
  const auto put_in = [](const std::string& path, const Project& record) {
    make_folder(std::filesystem::path(path).parent_path().string());
    ASSERT_TRUE(fs::write_json(file::posix_file_system(), path, record));
  };
  // Rewrites the file in place, as an editor that keeps the file does.
  const auto rewrite = [&](const std::string& path, const Project& record) {
    // The record is encoded in a scratch folder and its bytes are then poured into the file
    // already at `path`. Truncating keeps that file, with its other names, and follows a link to
    // its target; the hard link and symbolic link cases below depend on both.
    const TempFolder scratch;
    put_in(scratch / "record.json", record);
    std::ofstream(path, std::ios::trunc) << read_file_or_missing(scratch / "record.json");
  };
  using Change = std::function<void(const TempFolder& root, const TempFolder& outside)>;
  struct Case {
    std::string_view change;
    Change make;
    std::vector<std::string> listed;  // "id name" of each project listed after the change
    Change then = nullptr;            // a further change, after a list in between
  };
  const Case cases[] = {
      {"project.json rewritten in place, the same length",
       [&](const TempFolder& root, const TempFolder&) {
         // "name" and "else" have four letters each, so the file keeps its size and a check of the
         // size alone would miss the change.
         rewrite(root / "p/project.json", project("p", "else"));
       },
       {"p else", "q name"}},
      {"project.json replaced by a rename",
       [&](const TempFolder& root, const TempFolder&) {
         // Written beside project.json and renamed over it, so the name now leads to a different
         // file.
         put_in(root / "p/new.tmp", project("p", "renamed"));
         std::filesystem::rename(root / "p/new.tmp", root / "p/project.json");
       },
       {"p renamed", "q name"}},
      {"project.json removed",
       [](const TempFolder& root, const TempFolder&) {
         // This changes the entries of q, not those of the data folder, so looking at the data
         // folder alone would not show it.
         std::filesystem::remove(root / "q/project.json");
       },
       {"p name"}},
      {"a folder without project.json gains one",
       [&](const TempFolder& root, const TempFolder&) {
         // The tasks folder is there from the start and is not listed. A held list must therefore
         // also notice changes in folders it left out.
         put_in(root / "tasks/project.json", project("tasks"));
       },
       {"p name", "q name", "tasks name"}},
      {"a project folder made",
       [&](const TempFolder& root, const TempFolder&) {
         put_in(root / "r/project.json", project("r"));
       },
       {"p name", "q name", "r name"}},
      {"a project folder removed",
       [](const TempFolder& root, const TempFolder&) { std::filesystem::remove_all(root / "q"); },
       {"p name"}},
      {"a project folder put in place of another",
       [&](const TempFolder& root, const TempFolder& outside) {
         // The new q is made outside and moved in whole, so the data folder holds the same names
         // as before while q is another folder.
         put_in(outside / "q/project.json", project("q", "moved"));
         std::filesystem::remove_all(root / "q");
         std::filesystem::rename(outside / "q", root / "q");
       },
       {"p name", "q moved"}},
      {"a project folder put in place of another, then changed inside",
       [&](const TempFolder& root, const TempFolder& outside) {
         put_in(outside / "q/project.json", project("q", "moved"));
         std::filesystem::remove_all(root / "q");
         std::filesystem::rename(outside / "q", root / "q");
       },
       {"p name", "q again"},
       [&](const TempFolder& root, const TempFolder&) {
         // Runs after a list has taken in the swapped folder. The change is inside the new q, so
         // whatever is watched must have moved on from the old one.
         rewrite(root / "q/project.json", project("q", "again"));
       }},
      {"the data folder replaced",
       [&](const TempFolder& root, const TempFolder& outside) {
         // The old folder lives on under another name with p and q in it, and put_in makes a new
         // one at the old path. Listing s alone shows that the store goes by the path, not by the
         // folder it first met there.
         std::filesystem::rename(root.path(), outside / "old");
         put_in(root / "s/project.json", project("s"));
       },
       {"s name"}},
      {"project.json with a second name, changed through it",
       [&](const TempFolder& root, const TempFolder& outside) {
         // The file is written through its name outside the data folder, so no folder inside
         // changes its entries; the change shows on the file itself.
         std::filesystem::create_hard_link(root / "p/project.json", outside / "p.json");
         rewrite(outside / "p.json", project("p", "other"));
       },
       {"p other", "q name"}},
      {"project.json a link, its file changed",
       [&](const TempFolder& root, const TempFolder&) {
         put_in(root / "stash/p.json", project("p", "stash"));
         std::filesystem::remove(root / "p/project.json");
         // The link's target is resolved from p, so it leads to stash/p.json in the data folder.
         // The stash folder is not a project itself, as its file has another name. The later
         // rewrite touches the target and leaves the link as it was, so watching the link alone
         // would miss it.
         std::filesystem::create_symlink("../stash/p.json", root / "p/project.json");
       },
       {"p later", "q name"},
       [&](const TempFolder& root, const TempFolder&) {
         rewrite(root / "stash/p.json", project("p", "later"));
       }},
  };
  // Each case's data folder, its files written long enough before the lists that they are held.
  struct Folders {
    TempFolder root;
    TempFolder outside;
  };
  // Held by pointer, so that the vector can grow without moving the folders themselves.
  std::vector<std::unique_ptr<Folders>> folders;
  // The folders for all cases are made before the wait, so one sleep serves the eleven of them.
  // Each starts with projects p and q and an empty tasks folder.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TempFolder& root = folders.emplace_back(std::make_unique<Folders>())->root;
    put_in(root / "p/project.json", project("p"));
    put_in(root / "q/project.json", project("q"));
    make_folder(root / "tasks");
  }
  // A list is held only once its files have gone unchanged for the settling time; the added 50 ms
  // is a margin. With a shorter wait the holds_list check below could fail.
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(HeldFolders::kSettledNanoseconds + 50'000'000));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& each = cases[i];
    SCOPED_TRACE(each.change);
    const TempFolder& root = folders[i]->root;
    const TempFolder& outside = folders[i]->outside;
    const testing::Sources sources;
    const Projects projects =
        *Projects::open(root.path(), sources.clock, sources.ids, file::posix_file_system());
    ASSERT_TRUE(projects.list());
    // Without this check a case would also pass on a store that reads the whole folder each time,
    // and would show nothing about held lists. The list after it is asked for while one is held.
    ASSERT_TRUE(projects.holds_list());
    ASSERT_TRUE(projects.list());
    each.make(root, outside);
    if (each.then) {
      // The list in between takes in the first change, so the second one is made against a newly
      // seen state.
      ASSERT_TRUE(projects.list());
      each.then(root, outside);
    }
    const auto listed = projects.list();
    ASSERT_TRUE(listed.has_value()) << listed.error().display();
    std::vector<std::string> seen;
    for (const Project& one : *listed) seen.push_back(one.id + " " + one.name);
    // Sorted by text, so a case states which projects are listed and under which names, not in
    // what order the store gives them.
    std::ranges::sort(seen);
    EXPECT_EQ(seen, each.listed);
    // Once seen, the list stands until the next change.
    EXPECT_EQ(projects.list(), listed);
  }
}

TEST_F(ProjectsTest, OneDamagedProjectFileFailsTheList) {
  put("a", project("a"));
  // The text breaks off inside an array. The intact project a is not returned on its own: the
  // whole list fails, with the same error that get_by_id gives for b.
  write_file(root_ / "b/project.json", "{\"name\": [");
  const auto listed = projects_.list();
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().is<StoreError::Decode>());
  EXPECT_TRUE(listed.error().display().starts_with(root_ / "b/project.json: "));
  EXPECT_EQ(projects_.get_by_id("b").error(), listed.error());
}

TEST_F(ProjectsTest, CreateMakesTheFolderAndStampsBothTimes) {
  // The empty id is replaced by the first one from the id source, and that id names the folder.
  const auto created = projects_.create(project(""));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->id, testing::kFirstId);
  EXPECT_EQ(created->created_at, at(1'700'000'000));
  EXPECT_EQ(created->updated_at, at(1'700'000'000));
  EXPECT_EQ(*projects_.get_by_id(created->id), *created);
  // The folder is open to its owner alone.
  EXPECT_EQ(testing::mode_of(root_ / testing::kFirstId), 0700u);
}

// Creating under an id already in use overwrites the record instead of failing. Unlike update, it
// stamps a new creation time, here 9, but the project's other files stay where they are.
TEST_F(ProjectsTest, CreateWithAStoredIdReplacesOnlyProjectJson) {
  ASSERT_TRUE(projects_.create(project("p", "first")));
  write_file(root_ / "p/wiki/w.json", "{}");
  sources_.clock->set(at(9));
  ASSERT_TRUE(projects_.create(project("p", "second")));
  EXPECT_EQ(projects_.get_by_id("p")->name, "second");
  EXPECT_EQ(projects_.get_by_id("p")->created_at, at(9));
  EXPECT_TRUE(exists(root_ / "p/wiki/w.json"));
}

TEST_F(ProjectsTest, UpdateKeepsCreationTimeAndNodes) {
  Project stored = project("p", "old");
  stored.created_at = at(1);
  stored.nodes = one_node("kept");
  put("p", stored);

  Project changed = project("p", "new");
  changed.created_at = at(2);
  changed.nodes = one_node("dropped");
  // A member that update must take from the caller, next to created_at and nodes, which it must
  // ignore.
  changed.deadline_id = "d";
  sources_.clock->set(at(3));
  const auto updated = projects_.update(changed);
  ASSERT_TRUE(updated);
  // `changed` is turned into the expected result: creation time 1 and the stored nodes, with
  // updated_at at the clock's 3.
  changed.created_at = at(1);
  changed.nodes = stored.nodes;
  changed.updated_at = at(3);
  EXPECT_EQ(*updated, changed);
  EXPECT_EQ(*projects_.get_by_id("p"), changed);

  EXPECT_EQ(projects_.update(project("missing")).error(), StoreError::not_found());
  // A failed update must not leave an empty folder behind.
  EXPECT_FALSE(exists(root_ / "missing"));
}

TEST_F(ProjectsTest, SaveNodesSetsTheChangeTimeOnlyWhenGiven) {
  Project stored = project("p");
  stored.updated_at = at(1);
  put("p", stored);

  EXPECT_EQ(*projects_.save_nodes("p", one_node("a"), std::nullopt), one_node("a"));
  EXPECT_EQ(projects_.get_by_id("p")->updated_at, at(1));
  ASSERT_TRUE(projects_.save_nodes("p", one_node("b"), at(7)));
  const Project saved = *projects_.get_by_id("p");
  EXPECT_EQ(saved.nodes, one_node("b"));
  EXPECT_EQ(saved.updated_at, at(7));
  // Saving nodes never makes a project: an unknown id is an error even when there are no nodes to
  // save.
  EXPECT_EQ(projects_.save_nodes("q", {}, std::nullopt).error(), StoreError::not_found());
}

TEST_F(ProjectsTest, DeleteRemovesTheFolderWithEverythingInIt) {
  ASSERT_TRUE(projects_.create(project("p")));
  write_file(root_ / "p/wiki/w.json", "{}");
  write_file(root_ / "p/attachments/deep/file.bin", "x");
  ASSERT_TRUE(projects_.delete_("p"));
  EXPECT_FALSE(exists(root_ / "p"));
  EXPECT_EQ(projects_.delete_("p").error(), StoreError::not_found());
}

// The marker file is looked for before anything is removed, so a folder that merely has a
// project's shape keeps its contents.
TEST_F(ProjectsTest, DeleteOfAFolderWithoutProjectJsonRemovesNothing) {
  write_file(root_ / "p/wiki/w.json", "{}");
  EXPECT_EQ(projects_.delete_("p").error(), StoreError::not_found());
  EXPECT_TRUE(exists(root_ / "p/wiki/w.json"));
  // Joined to the root unchecked, "" and "." would name the data folder itself, ".." its parent,
  // and "p/wiki" a real folder inside p. The answer is not found for each of them, and the last
  // check shows that the file under p is still there.
  for (const std::string id : {"", ".", "..", "p/wiki", "../x"}) {
    EXPECT_EQ(projects_.delete_(id).error(), StoreError::not_found()) << id;
  }
  EXPECT_TRUE(exists(root_ / "p/wiki/w.json"));
}

TEST_F(ProjectsTest, DeleteRemovesLinksAndNeverWhatTheyPointAt) {
  TempFolder outside;
  write_file(outside / "keep/file.txt", "mine");
  // This file makes the linked folder q pass as a project, so that deleting q goes as far as
  // removing something.
  write_file(outside / "project.json", "{\"id\": \"elsewhere\"}");
  ASSERT_TRUE(projects_.create(project("p")));
  // One link lies inside a project and the other stands in for a project folder. In both places
  // the link has to be removed as an entry; following it would empty the folder outside.
  ASSERT_EQ(::symlink((outside / "keep").c_str(), (root_ / "p/linked").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path().c_str(), (root_ / "q").c_str()), 0);

  ASSERT_TRUE(projects_.delete_("p"));
  EXPECT_FALSE(exists(root_ / "p"));
  ASSERT_TRUE(projects_.delete_("q"));  // a project folder that is itself a link
  EXPECT_FALSE(exists(root_ / "q"));
  EXPECT_EQ(read_file_or_missing(outside / "keep/file.txt"), "mine");
  EXPECT_TRUE(exists(outside / "project.json"));
}

TEST_F(ProjectsTest, UnsafeIdsAreRefusedOnCreateAndNotFoundElsewhere) {
  EXPECT_EQ(projects_.create(project("a/b")).error().display(), "invalid id \"a/b\"");
  EXPECT_EQ(projects_.create(project("..")).error().display(), "invalid id \"..\"");
  // Not even the first part of "a/b" may be made as a folder before the refusal.
  EXPECT_FALSE(exists(root_ / "a"));
  EXPECT_EQ(projects_.get_by_id("..").error(), StoreError::not_found());
  EXPECT_EQ(projects_.save_nodes("/", {}, std::nullopt).error(), StoreError::not_found());
}

TEST_F(ProjectsTest, PurgeRemovesProjectFoldersOnly) {
  ASSERT_TRUE(projects_.create(project("a")));
  ASSERT_TRUE(projects_.create(project("b")));
  write_file(root_ / "tasks/t.json", "{}");
  write_file(root_ / "plain/file.txt", "x");
  write_file(root_ / "settings.json", "{}");
  // It holds project.json, but a hidden folder is not a project, so purge leaves it alone just as
  // the list does.
  write_file(root_ / ".hidden/project.json", "{}");
  ASSERT_TRUE(projects_.purge());
  EXPECT_FALSE(exists(root_ / "a") || exists(root_ / "b"));
  EXPECT_TRUE(exists(root_ / "tasks/t.json") && exists(root_ / "plain/file.txt") &&
              exists(root_ / "settings.json") && exists(root_ / ".hidden/project.json"));
}

TEST_F(ProjectsTest, PurgeOfAMissingDataFolderSucceeds) {
  const Projects missing =
      *Projects::open(root_ / "gone", sources_.clock, sources_.ids, file::posix_file_system());
  // Removed after opening, so the folder is gone when purge runs, whether or not opening made it.
  // Nothing to remove counts as success.
  std::filesystem::remove_all(root_ / "gone");
  EXPECT_TRUE(missing.purge());
}

TEST_F(ProjectsTest, AFailedRemovalIsReportedNamingTheEntryAndPurgeGoesOnPastIt) {
  file::testing::FaultyFileSystem faulty;
  const Projects projects = *Projects::open(root_.path(), sources_.clock, sources_.ids, faulty);
  ASSERT_TRUE(projects.create(project("a")));
  ASSERT_TRUE(projects.create(project("b")));
  write_file(root_ / "a/attachments/stuck.bin", "x");
  // The fault must last: the delete meets it first and the purge again. With a fault that strikes
  // once, the purge would succeed.
  faulty.inject({.step = file::testing::Step::kRemoveFile,
                 .code = EACCES,
                 .path = root_ / "a/attachments/stuck.bin",
                 .every = true});

  // The error names the file deep inside that could not be removed, not the project.
  EXPECT_EQ(projects.delete_("a").error().display(),
            root_ / "a/attachments/stuck.bin: Permission denied (os error 13)");
  // The purge keeps the error from a and still goes on to remove b, then reports the failure at
  // the end.
  const auto purged = projects.purge();
  ASSERT_FALSE(purged);
  EXPECT_EQ(purged.error(),
            StoreError::io(root_ / "a/attachments/stuck.bin", file::OsError::from_code(EACCES)));
  EXPECT_FALSE(exists(root_ / "b"));
  EXPECT_TRUE(exists(root_ / "a/attachments/stuck.bin"));
  // Project a is still listed after two failed removals, so its project.json must go after the
  // rest of the folder's contents; removed earlier, it would leave a remnant that delete no longer
  // finds.
  EXPECT_EQ(ids_of(*projects.list()), std::vector<std::string>{"a"});  // still there to retry
}

// Which entries of the data folder, as the app opens it (every path confined beneath it), the
// list counts as projects: visible folders holding project.json of any type, a link to a file
// inside followed; not a link to a folder, a hidden folder, nor a folder whose project.json leads
// nowhere, leads out or cannot be examined. A project.json that cannot be read fails the list,
// naming it, and so does a data folder that cannot be listed.
TEST(ProjectListingTest, CountsExactlyTheVisibleFoldersHoldingProjectJson) {
  using file::OsError;
  using file::testing::Fault;
  using file::testing::Step;
  struct Case {
    // Names the case in the trace of a failure.
    std::string_view entries;
    // Makes the entries in the data folder `root`; `outside` is a folder beside it.
    std::function<void(const TempFolder& root, const TempFolder& outside)> make;
    std::vector<std::string> listed;  // besides "p", which every case holds
    // The fault the file system meets, and the error the list then gives, by the data folder.
    std::function<std::optional<Fault>(const TempFolder& root)> fault = nullptr;
    std::function<std::optional<StoreError>(const TempFolder& root)> error = nullptr;
  };
  // Writes with the plain file system, not the confined and faulty one the store gets, so a case
  // can also put files outside the data folder.
  const auto put_in = [](const std::string& path, std::string_view id) {
    make_folder(std::filesystem::path(path).parent_path().string());
    ASSERT_TRUE(fs::write_json(file::posix_file_system(), path, project(std::string(id))));
  };
  const Case cases[] = {
      {"a folder holding project.json",
       [&](const TempFolder& root, const TempFolder&) { put_in(root / "q/project.json", "q"); },
       {"q"}},
      {"a hidden folder holding project.json",
       [&](const TempFolder& root, const TempFolder&) { put_in(root / ".q/project.json", "q"); },
       {}},
      {"folders and files without project.json",
       [](const TempFolder& root, const TempFolder&) {
         make_folder(root / "tasks");
         write_file(root / "reminders/r.json", "{}");
         write_file(root / "loose.json", "{}");
         // This one lies in the data folder itself, which does not make the data folder a project.
         write_file(root / "project.json", "{}");
       },
       {}},
      {"links to a project folder, inside and outside",
       [&](const TempFolder& root, const TempFolder& outside) {
         // Both targets are real projects, so what keeps l and o out of the list is that they are
         // links, wherever they lead.
         put_in(outside / "o/project.json", "o");
         ASSERT_EQ(::symlink((root / "p").c_str(), (root / "l").c_str()), 0);
         ASSERT_EQ(::symlink((outside / "o").c_str(), (root / "o").c_str()), 0);
       },
       {}},
      {"project.json a link to a file inside",
       [&](const TempFolder& root, const TempFolder&) {
         put_in(root / "stash/q.json", "q");
         make_folder(root / "q");
         // Resolved from q, the link stays inside the data folder, so q counts. The stash folder
         // does not, having no file named project.json.
         ASSERT_EQ(::symlink("../stash/q.json", (root / "q/project.json").c_str()), 0);
       },
       {"q"}},
      {"project.json a link out of the data folder",
       [&](const TempFolder& root, const TempFolder& outside) {
         put_in(outside / "q.json", "q");
         make_folder(root / "q");
         // Two ways out: q by an absolute path, r by climbing, since from r the first ".." is the
         // data folder and the second its parent. Both folders are passed over without an error.
         ASSERT_EQ(::symlink((outside / "q.json").c_str(), (root / "q/project.json").c_str()), 0);
         make_folder(root / "r");
         ASSERT_EQ(::symlink("../../outside.json", (root / "r/project.json").c_str()), 0);
       },
       {}},
      {"project.json a link that leads nowhere",
       [](const TempFolder& root, const TempFolder&) {
         make_folder(root / "q");
         ASSERT_EQ(::symlink("missing.json", (root / "q/project.json").c_str()), 0);
       },
       {}},
      {"a folder that cannot be examined",
       [&](const TempFolder& root, const TempFolder&) { put_in(root / "q/project.json", "q"); },
       {},
       [](const TempFolder& root) -> std::optional<Fault> {
         // The folder q does hold project.json, but examining it fails. It is left out and the
         // list still succeeds, so no error is given for this case.
         return Fault{.step = Step::kStatus,
                      .code = EACCES,
                      .path = root / "q",
                      .every = true,
                      .inside = true};
       }},
      {"project.json a folder",
       [](const TempFolder& root, const TempFolder&) { make_folder(root / "q/project.json"); },
       {},
       nullptr,
       [](const TempFolder& root) -> std::optional<StoreError> {
         return StoreError::io(root / "q/project.json", OsError::from_code(EISDIR));
       }},
      {"project.json a link to a folder inside",
       [](const TempFolder& root, const TempFolder&) {
         make_folder(root / "q");
         // From q this leads to the folder p. The link stays inside and is followed, so the result
         // is the same as for a real folder: an error naming q's project.json, not the link's
         // target.
         ASSERT_EQ(::symlink("../p", (root / "q/project.json").c_str()), 0);
       },
       {},
       nullptr,
       [](const TempFolder& root) -> std::optional<StoreError> {
         return StoreError::io(root / "q/project.json", OsError::from_code(EISDIR));
       }},
      {"a data folder that cannot be listed",
       [](const TempFolder&, const TempFolder&) {},
       {},
       [](const TempFolder& root) -> std::optional<Fault> {
         return Fault{.step = Step::kListFolder, .code = EIO, .path = root.path()};
       },
       [](const TempFolder& root) -> std::optional<StoreError> {
         // The error names the data folder itself, as no project has been reached yet.
         return StoreError::io(root.path(), OsError::from_code(EIO));
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.entries);
    const TempFolder outside;
    const TempFolder root;
    // The store works through two layers: the faulty file system on the outside, and under it one
    // that confines paths beneath the root, which is what makes links leading out fail to resolve.
    const auto confined = file::posix_file_system_beneath(root.path());
    file::testing::FaultyFileSystem faulty(*confined);
    testing::Sources sources;
    const Projects projects = *Projects::open(root.path(), sources.clock, sources.ids, faulty);
    put_in(root / "p/project.json", "p");
    each.make(root, outside);
    // Injected after the store is opened, so that the fault strikes the list and not the opening.
    if (each.fault) faulty.inject(*each.fault(root));

    const auto listed = projects.list();
    if (each.error) {
      ASSERT_FALSE(listed);
      EXPECT_EQ(listed.error(), *each.error(root));
      continue;
    }
    ASSERT_TRUE(listed) << listed.error().display();
    // The ids are compared in order. The records have equal creation times, so they come by id,
    // and p stays in front because the ids the cases add sort after it.
    std::vector<std::string> expected = {"p"};
    expected.insert(expected.end(), each.listed.begin(), each.listed.end());
    EXPECT_EQ(ids_of(*listed), expected);
  }
}

}  // namespace
}  // namespace tessel::store
