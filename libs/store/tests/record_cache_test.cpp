// The stores hold the records they have read, and still see at their next call every change made
// to the files behind their back: edits in place of the same size, replacements that keep the size
// and the modification time, removals, new files and damage (tasks), and hand edits of every kind
// kept in a project's folder. A listing asks the disk only about the files the file system says
// changed, and examines every file again when changes were lost, a folder cannot be watched, or
// the folder was replaced (a restore exchanges the data folder); files gone are no longer held.
#include "tessel/store/record_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "support/workspace.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"
#include "tessel/store/stores.hpp"
#include "tessel/store/tasks.hpp"

namespace tessel::store {
namespace {

using domain::Task;
using file::testing::Call;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using testing::TempFolder;
using testing::write_file;

// Returns the titles of the tasks listed, in order, or the failure's text.
std::string titles(const std::expected<std::vector<Task>, StoreError>& listed) {
  if (!listed) return listed.error().display();
  std::string out;
  for (const Task& task : listed.value()) out += task.title + ";";
  return out;
}

// Returns the bytes of a task file with the title `title` (four letters, and one digit of
// position, keep every file of the same size).
std::string task_file(std::string_view id, std::string_view title, double position = 0,
                      std::vector<std::string> depends_on = {}) {
  Task task;
  task.id = std::string(id);
  task.title = std::string(title);
  task.position = position;
  task.depends_on = std::move(depends_on);
  return gocompat::json::to_vec_indent(task).value();
}

Task task_of(std::string_view id, std::string_view title) {
  Task task;
  task.id = std::string(id);
  task.title = std::string(title);
  return task;
}

// Returns what the task store's lookups answer, as text: the list, every position, the neighbours
// of b dropped after a and of a dropped before b, the tasks that a blocks, those of no project and
// the tasks as held.
std::string answers(const Tasks& store) {
  std::string out = titles(store.list_all());
  if (const auto positions = store.list_positions()) {
    for (const TaskPosition& each : *positions) {
      out += " " + each.id + "@" + std::to_string(each.position);
    }
  }
  for (const auto& [moving, after, before] : {std::tuple{"b", "a", ""}, std::tuple{"a", "", "b"}}) {
    const auto found = store.move_neighbours(moving, after, before);
    if (!found) continue;
    out += std::string(" |") + (found->found ? "found" : "missing");
    out += " " + (found->below ? std::to_string(*found->below) : "-");
    out += " " + (found->above ? std::to_string(*found->above) : "-");
  }
  out += " | blocked by a: " + titles(store.list_blocked_by("a"));
  out += " | of no project: " + titles(store.list_by_project("")) + " | held: ";
  const auto held = store.list_held();
  if (!held) return out + held.error().display();
  for (const HeldTask& task : *held) out += task->title + ";";
  return out;
}

// Waits until the files written so far have settled, so that the store may hold them.
void let_files_settle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * RecordCache<Task>::kSettledNanoseconds));
}

// Overwrites the file in place, keeping its inode and size.
void overwrite_in_place(const std::string& path, const std::string& bytes) {
  const int file = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(file);
}

// Sets the file's modification time back to `modified`.
void set_modified(const std::string& path, const timespec& modified) {
  const timespec times[2] = {modified, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modified_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mtim;
}

std::size_t reads_in(const std::vector<Call>& calls) {
  return static_cast<std::size_t>(
      std::ranges::count_if(calls, [](const Call& call) { return call.step == Step::kReadFile; }));
}

// Returns the files of `folder` that the calls concern.
std::set<std::string> files_asked_about(const std::vector<Call>& calls, const std::string& folder) {
  std::set<std::string> paths;
  for (const Call& call : calls) {
    if (call.path.starts_with(folder + "/")) paths.insert(call.path.substr(folder.size() + 1));
  }
  return paths;
}

class RecordCacheTest : public ::testing::Test {
 public:
  RecordCacheTest() {
    write_file(file_a, task_file("a", "aaaa"));
    write_file(file_b, task_file("b", "bbbb"));
    let_files_settle();
  }

  TempFolder root;
  testing::Sources sources;
  FaultyFileSystem disk;
  std::string folder = root / "tasks";
  std::string file_a = folder + "/a.json";
  std::string file_b = folder + "/b.json";
  Tasks tasks = *Tasks::open(folder, sources.clock, sources.ids, disk);

  // What a store that never held anything answers over the folder as it is now.
  std::string fresh_answers() const {
    return answers(*Tasks::open(folder, sources.clock, sources.ids, file::posix_file_system()));
  }
};

TEST_F(RecordCacheTest, AListingOfUnchangedFilesDecodesNothingAgain) {
  ASSERT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  disk.forget_calls();
  EXPECT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  EXPECT_EQ(tasks.get_by_id("a")->title, "aaaa");
  EXPECT_EQ(reads_in(disk.calls()), 0U);
}

TEST_F(RecordCacheTest, AHandEditBetweenTwoCallsIsSeenAtTheNext) {
  struct Edit {
    std::string_view name;
    std::function<void(RecordCacheTest&)> apply;
    std::string_view listed;
  };
  const Edit edits[] = {
      {"same size, in place, within the same second",
       [](RecordCacheTest& test) { overwrite_in_place(test.file_a, task_file("a", "AAAA")); },
       "AAAA;bbbb;"},
      {"same size, in place, modification time put back",
       [](RecordCacheTest& test) {
         const timespec before = modified_of(test.file_a);
         overwrite_in_place(test.file_a, task_file("a", "AAAA"));
         set_modified(test.file_a, before);
       },
       "AAAA;bbbb;"},
      {"replaced by an atomic rename, same size and modification time",
       [](RecordCacheTest& test) {
         const timespec before = modified_of(test.file_a);
         write_file(test.file_a + ".new", task_file("a", "AAAA"));
         set_modified(test.file_a + ".new", before);
         ASSERT_EQ(std::rename((test.file_a + ".new").c_str(), test.file_a.c_str()), 0);
       },
       "AAAA;bbbb;"},
      {"removed", [](RecordCacheTest& test) { std::remove(test.file_a.c_str()); }, "bbbb;"},
      {"added",
       [](RecordCacheTest& test) { write_file(test.folder + "/c.json", task_file("c", "cccc")); },
       "aaaa;bbbb;cccc;"},
      {"damaged",
       [](RecordCacheTest& test) { overwrite_in_place(test.file_b, std::string(12, ' ')); }, ""},
      {"moved in place, modification time put back",
       [](RecordCacheTest& test) {
         const timespec before = modified_of(test.file_a);
         overwrite_in_place(test.file_a, task_file("a", "aaaa", 9));
         set_modified(test.file_a, before);
       },
       "bbbb;aaaa;"},
      {"a dependency added",
       [](RecordCacheTest& test) { write_file(test.file_b, task_file("b", "bbbb", 0, {"a"})); },
       "aaaa;bbbb;"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    RecordCacheTest& test = *this;
    // Each edit starts from the two settled files, held by the store.
    write_file(file_a, task_file("a", "aaaa"));
    write_file(file_b, task_file("b", "bbbb"));
    std::remove((folder + "/c.json").c_str());
    let_files_settle();
    ASSERT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");

    ASSERT_TRUE(tasks.move_neighbours("b", "a", ""));
    ASSERT_TRUE(tasks.list_blocked_by("a"));

    edit.apply(test);
    const auto listed = tasks.list_all();
    // The store answers as one that never held anything does.
    const Tasks fresh = *Tasks::open(folder, sources.clock, sources.ids, file::posix_file_system());
    EXPECT_EQ(titles(listed), titles(fresh.list_all()));
    if (!edit.listed.empty()) {
      EXPECT_EQ(titles(listed), edit.listed);
    }
    EXPECT_EQ(answers(tasks), fresh_answers());
    // A task made now goes after the greatest position the files hold.
    const auto all = fresh.list_all();
    const auto made = tasks.create(Task{});
    if (!all) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().display(), all.error().display());
      continue;
    }
    ASSERT_TRUE(made) << made.error().display();
    EXPECT_EQ(made->position, all->back().position + Tasks::kPositionStep);
    std::remove(tasks.path(made->id)->c_str());
  }
}

TEST_F(RecordCacheTest, AListingAsksTheDiskOnlyAboutTheFilesThatChanged) {
  ASSERT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  disk.forget_calls();
  EXPECT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  EXPECT_EQ(answers(tasks),
            "aaaa;bbbb; a@0.000000 b@0.000000 |found 0.000000 - |found - 0.000000 "
            "| blocked by a:  | of no project: aaaa;bbbb; | held: aaaa;bbbb;");
  EXPECT_EQ(files_asked_about(disk.calls(), folder), std::set<std::string>{});

  overwrite_in_place(file_b, task_file("b", "BBBB"));
  disk.forget_calls();
  EXPECT_EQ(titles(tasks.list_all()), "aaaa;BBBB;");
  EXPECT_EQ(files_asked_about(disk.calls(), folder), std::set<std::string>{"b.json"});

  // A file the store writes is read again, and once it has settled no more.
  ASSERT_TRUE(tasks.update(task_of("b", "bbbb")));
  let_files_settle();
  disk.forget_calls();
  EXPECT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  EXPECT_EQ(files_asked_about(disk.calls(), folder), std::set<std::string>{"b.json"});
  disk.forget_calls();
  EXPECT_EQ(answers(tasks),
            "aaaa;bbbb; a@0.000000 b@0.000000 |found 0.000000 - |found - 0.000000 "
            "| blocked by a:  | of no project: aaaa;bbbb; | held: aaaa;bbbb;");
  EXPECT_EQ(files_asked_about(disk.calls(), folder), std::set<std::string>{});
}

TEST_F(RecordCacheTest, ChangesLostOrAFolderUnwatchedMeanEveryFileIsExaminedAgain) {
  struct Case {
    std::string_view name;
    std::function<void(RecordCacheTest&)> before_edit;
    std::function<void(RecordCacheTest&)> after_edit;
  };
  const Case cases[] = {
      {"changes lost, the edit's among them", [](RecordCacheTest&) {},
       [](RecordCacheTest& test) { test.disk.overflow_changes(); }},
      {"no folder can be watched",
       [](RecordCacheTest& test) {
         test.disk.inject({.step = Step::kWatch, .code = ENOSPC, .every = true});
         test.disk.forget_calls();
       },
       [](RecordCacheTest&) {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    write_file(file_a, task_file("a", "aaaa"));
    let_files_settle();
    each.before_edit(*this);
    Tasks store = *Tasks::open(folder, sources.clock, sources.ids, disk);
    ASSERT_EQ(titles(store.list_all()), "aaaa;bbbb;");
    ASSERT_EQ(titles(store.list_all()), "aaaa;bbbb;");

    ASSERT_TRUE(store.move_neighbours("b", "a", ""));

    // Renamed and moved to the end, in place, its modification time put back.
    const timespec before = modified_of(file_a);
    overwrite_in_place(file_a, task_file("a", "AAAA", 9));
    set_modified(file_a, before);
    each.after_edit(*this);
    disk.forget_calls();
    EXPECT_EQ(titles(store.list_all()), "bbbb;AAAA;");
    EXPECT_EQ(files_asked_about(disk.calls(), folder), (std::set<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(answers(store), fresh_answers());
  }
}

TEST_F(RecordCacheTest, AFolderReplacedBehindTheStoreIsExaminedWhole) {
  struct Case {
    std::string_view name;
    std::function<void(RecordCacheTest&, const std::string& replacement)> replace;
  };
  const Case cases[] = {
      {"the data folder exchanged with another, as a restore does",
       [](RecordCacheTest& test, const std::string& replacement) {
         ASSERT_EQ(
             ::renameat2(AT_FDCWD, test.root.path().c_str(), AT_FDCWD,
                         std::filesystem::path(replacement).parent_path().c_str(), RENAME_EXCHANGE),
             0);
       }},
      {"the task folder moved away and another moved in",
       [](RecordCacheTest& test, const std::string& replacement) {
         std::filesystem::rename(test.folder, test.root / "old-tasks");
         std::filesystem::rename(replacement, test.folder);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    TempFolder other;
    const std::string replacement = other / "tasks";
    std::filesystem::create_directory(replacement);
    write_file(replacement + "/a.json", task_file("a", "AAAA", 9));
    write_file(replacement + "/b.json", task_file("b", "bbbb", 0, {"a"}));
    let_files_settle();
    Tasks store = *Tasks::open(folder, sources.clock, sources.ids, disk);
    ASSERT_EQ(titles(store.list_all()), "aaaa;bbbb;");
    ASSERT_TRUE(store.move_neighbours("b", "a", ""));

    each.replace(*this, replacement);
    EXPECT_EQ(titles(store.list_all()), "bbbb;AAAA;");
    EXPECT_EQ(answers(store), fresh_answers());
    // The folder is watched again where it now is.
    overwrite_in_place(file_b, task_file("b", "BBBB", 8, {"a"}));
    EXPECT_EQ(titles(store.list_all()), "BBBB;AAAA;");
    EXPECT_EQ(answers(store), fresh_answers());
    ASSERT_EQ(
        ::renameat2(AT_FDCWD, root.path().c_str(), AT_FDCWD, other.path().c_str(), RENAME_EXCHANGE),
        0);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    write_file(file_a, task_file("a", "aaaa"));
    write_file(file_b, task_file("b", "bbbb"));
  }
}

TEST_F(RecordCacheTest, FilesRemovedBehindTheStoreAreNoLongerHeld) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "not watched");
    if (!watched) disk.inject({.step = Step::kWatch, .code = ENOSPC, .every = true});
    write_file(file_a, task_file("a", "aaaa"));
    let_files_settle();
    const RecordCache<Task> cache;
    ASSERT_EQ(records::read_all(disk, folder, cache)->size(), 2U);
    ASSERT_EQ(cache.held_count(), 2U);
    std::filesystem::remove(file_a);
    EXPECT_EQ(records::read_all(disk, folder, cache)->size(), 1U);
    EXPECT_EQ(cache.held_count(), 1U);
  }
}

TEST_F(RecordCacheTest, AFileChangedByTheStoreIsReadAsWritten) {
  ASSERT_EQ(titles(tasks.list_all()), "aaaa;bbbb;");
  Task changed = tasks.get_by_id("a").value();
  changed.title = "AAAA";
  ASSERT_TRUE(tasks.update(changed));
  EXPECT_EQ(titles(tasks.list_all()), "AAAA;bbbb;");
  ASSERT_TRUE(tasks.delete_("b"));
  EXPECT_EQ(titles(tasks.list_all()), "AAAA;");
}

// Returns every answer of the stores' lookups over the project-held kinds, as JSON text: each
// project's listings, each topic's threads, each thread's messages and each record by id.
std::string every_answer(const Stores& stores, const testing::Workspace& written) {
  std::string out;
  const auto add = [&](const auto& answer) {
    if (!answer) {
      out += answer.error().display() + "\n";
      return;
    }
    out += gocompat::json::to_vec_compact(*answer).value() + "\n";
  };
  for (const domain::Project& project : written.projects) {
    add(stores.wiki().list_by_project(project.id));
    add(stores.meetings().list_by_project(project.id));
    add(stores.actors().list_by_project(project.id));
    add(stores.standups().list_by_project(project.id));
    add(stores.deadlines().list_by_project(project.id));
    add(stores.topics().list_by_project(project.id));
  }
  for (const auto& page : written.wiki_pages) add(stores.wiki().get_by_id(page.id));
  for (const auto& note : written.meetings) add(stores.meetings().get_by_id(note.id));
  for (const auto& actor : written.actors) add(stores.actors().get_by_id(actor.id));
  for (const auto& deadline : written.deadlines) add(stores.deadlines().get_by_id(deadline.id));
  for (const auto& topic : written.topics) {
    add(stores.topics().get_by_id(topic.id));
    add(stores.threads().list_by_topic(topic.id));
  }
  for (const auto& thread : written.threads) add(stores.messages().list_by_thread(thread.id));
  for (const auto& message : written.messages) add(stores.messages().get_by_id(message.id));
  return out;
}

TEST(HeldRecords, AHandEditOfAnyKindInAProjectFolderIsSeenAtTheNextCall) {
  TempFolder root;
  testing::Sources sources;
  const auto stores =
      *Stores::open(root.path(), sources.clock, sources.ids, file::posix_file_system());
  const testing::Workspace written = testing::write_workspace(*stores).value();
  let_files_settle();
  const std::string before = every_answer(*stores, written);

  // Every record file in a project's folder gets its name, title or body edited in place.
  std::size_t edited = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json" ||
        entry.path().parent_path().parent_path().parent_path() != root.path()) {
      continue;
    }
    std::stringstream bytes;
    bytes << std::ifstream(entry.path()).rdbuf();
    std::string text = bytes.str();
    for (const std::string_view key : {"\"name\": \"", "\"title\": \"", "\"body\": \""}) {
      if (const std::size_t at = text.find(key); at != std::string::npos) {
        text.insert(at + key.size(), "Edited ");
        overwrite_in_place(entry.path().string(), text);
        ++edited;
        break;
      }
    }
  }
  ASSERT_GT(edited, 20U);

  const std::string after = every_answer(*stores, written);
  const auto fresh =
      *Stores::open(root.path(), sources.clock, sources.ids, file::posix_file_system());
  EXPECT_EQ(after, every_answer(*fresh, written));
  EXPECT_NE(after, before);
}

}  // namespace
}  // namespace tessel::store
