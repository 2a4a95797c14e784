// The background fill of what the stores hold, over a real data folder: it holds every record file
// and changes no answer; commands racing with it (creates, listings, a file edited by hand) answer
// exactly as they would without it; a damaged file is left to the listing that reports it; a fill
// whose steps stop ends where they stopped; and a listing that meets many files held by neither
// reads them ahead at once and answers as a listing reading them one by one.
#include "tessel/store/held_fill.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"
#include "support/workspace.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store {
namespace {

using domain::Task;
using testing::TempFolder;
using testing::write_file;

namespace files = std::filesystem;

constexpr int kExtraTasks = 300;

// Waits until the files written so far have settled, so that the stores may hold them.
void let_files_settle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * HeldFolders::kSettledNanoseconds));
}

template <typename Records>
std::string json_of(const std::expected<Records, StoreError>& listed) {
  if (!listed) return "failed: " + listed.error().display();
  std::string out;
  for (const auto& record : *listed) {
    const auto bytes = gocompat::json::to_vec_compact(record);
    out.append(bytes->begin(), bytes->end());
    out += "\n";
  }
  return out;
}

// What the stores answer for every record they hold, as text.
std::string answers(const Stores& stores) {
  std::string out = json_of(stores.tasks().list_all());
  const auto projects = stores.projects().list();
  out += json_of(projects);
  if (!projects) return out;
  const auto every = [](const auto&, const domain::Mentions&) { return true; };
  for (const domain::Project& project : *projects) {
    out += json_of(stores.wiki().list_mentioning(project.id, every));
    out += json_of(stores.meetings().list_mentioning(project.id, every));
    out += json_of(stores.topics().list_by_project(project.id));
    out += json_of(stores.standups().list_by_project(project.id));
    out += json_of(stores.deadlines().list_by_project(project.id));
    out += json_of(stores.actors().list_by_project(project.id));
    out += json_of(stores.threads().list_by_project(project.id));
    out += json_of(stores.messages().list_mentioning(project.id, every));
  }
  return out;
}

// Counts the steps it runs, letting other threads in before each.
class CountedSteps final : public FillSteps {
 public:
  explicit CountedSteps(std::size_t limit = SIZE_MAX) : limit_(limit) {}

  [[nodiscard]] bool run(const std::function<void()>& step) override {
    if (ran_ == limit_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    step();
    ++ran_;
    return ran_ < limit_;
  }
  [[nodiscard]] std::size_t ran() const { return ran_; }

 private:
  std::size_t limit_;
  std::atomic<std::size_t> ran_ = 0;
};

class HeldFillTest : public ::testing::Test {
 protected:
  HeldFillTest() {
    files::copy(testing::kWorkspaceFixture, root.path(), files::copy_options::recursive);
    project_id = open_stores()->projects().list().value().front().id;
    for (int made = 0; made < kExtraTasks; ++made) write_extra_task(made);
    let_files_settle();
  }

  // Writes the `made`th extra task of the project as its file "extra-NNN.json".
  void write_extra_task(int made) const {
    Task task;
    task.id = fmt::format("extra-{:03}", made);
    task.title = fmt::format("Task {}", made);
    task.project_id = project_id;
    task.position = 1024.0 * (made + 100);
    const auto bytes = gocompat::json::to_vec_indent(task).value();
    write_file(root / ("tasks/" + task.id + ".json"), std::string(bytes.begin(), bytes.end()));
  }

  [[nodiscard]] std::shared_ptr<Stores> open_stores() const {
    return Stores::open(root.path(), std::make_shared<clock::SystemClock>(),
                        std::make_shared<ids::RandomIds>(), file::posix_file_system())
        .value();
  }

  // The record files of the kinds the stores hold: the tasks and every project's kind folders.
  [[nodiscard]] std::size_t record_files() const {
    static const std::set<std::string> kinds = {"wiki",      "meetings", "actors",  "standups",
                                                "deadlines", "topics",   "threads", "messages"};
    std::size_t count = 0;
    for (const auto& entry : files::recursive_directory_iterator(root.path())) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      const files::path relative = files::relative(entry.path(), root.path());
      const std::string kind = relative.parent_path().filename().string();
      if (kind == "tasks" || kinds.contains(kind)) ++count;
    }
    return count;
  }

  TempFolder root;
  std::string project_id;
};

TEST_F(HeldFillTest, HoldsEveryRecordFileAndChangesNoAnswer) {
  const auto stores = open_stores();
  EXPECT_EQ(stores->held_count(), 0u);
  AllSteps steps;
  EXPECT_TRUE(stores->fill_held(steps));
  EXPECT_EQ(stores->held_count(), record_files());
  EXPECT_GT(record_files(), static_cast<std::size_t>(kExtraTasks));
  EXPECT_EQ(answers(*stores), answers(*open_stores()));
}

TEST_F(HeldFillTest, CommandsAnswerAsUsualWhileTheFillRuns) {
  const auto stores = open_stores();
  const std::size_t tasks_before = stores->tasks().list_all().value().size();
  const std::string edited = stores->tasks().list_all().value().back().id;
  const std::string edited_file = stores->tasks().path(edited).value();

  CountedSteps steps;
  std::atomic<bool> done = false;
  std::thread fill([&] {
    EXPECT_TRUE(stores->fill_held(steps));
    done = true;
  });
  std::vector<std::string> made;
  bool hand_edited = false;
  do {
    Task task;
    task.title = fmt::format("Made {}", made.size());
    task.project_id = project_id;
    const auto created = stores->tasks().create(task);
    ASSERT_TRUE(created.has_value()) << created.error().display();
    made.push_back(created->title);
    if (made.size() == 2) {
      // A hand edit while the fill runs: the file is replaced, as an editor saves it.
      Task changed = stores->tasks().get_by_id(edited).value();
      changed.title = "Edited by hand";
      const auto bytes = gocompat::json::to_vec_indent(changed).value();
      write_file(edited_file + ".tmp", std::string(bytes.begin(), bytes.end()));
      files::rename(edited_file + ".tmp", edited_file);
      hand_edited = true;
    }
    const auto listed = stores->tasks().list_all();
    ASSERT_TRUE(listed.has_value()) << listed.error().display();
    ASSERT_EQ(listed->size(), tasks_before + made.size());
    std::set<std::string> titles;
    for (const Task& each : *listed) titles.insert(each.title);
    for (const std::string& title : made) EXPECT_TRUE(titles.contains(title)) << title;
    EXPECT_EQ(titles.contains("Edited by hand"), hand_edited);
  } while (!done);
  fill.join();
  // The commands ran while the fill was under way, not after it.
  EXPECT_GE(made.size(), 2u);
  EXPECT_GT(steps.ran(), 10u);
  EXPECT_EQ(answers(*stores), answers(*open_stores()));

  // What changed while it ran is held by the next fill, once it has settled.
  let_files_settle();
  AllSteps again;
  EXPECT_TRUE(stores->fill_held(again));
  EXPECT_EQ(stores->held_count(), record_files());
}

TEST_F(HeldFillTest, LeavesADamagedFileToTheListingThatReportsIt) {
  write_file(root / "tasks/damaged.json", "{");
  let_files_settle();
  const auto stores = open_stores();
  AllSteps steps;
  EXPECT_TRUE(stores->fill_held(steps));
  EXPECT_EQ(stores->held_count(), record_files() - 1);
  const auto listed = stores->tasks().list_all();
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error().display(), open_stores()->tasks().list_all().error().display());
  EXPECT_NE(listed.error().display().find("damaged.json"), std::string::npos);
}

TEST_F(HeldFillTest, AListingThatReadsManyFilesAheadAnswersAsOneReadingThemOneByOne) {
  const std::string folder = root / "tasks";
  const auto one_by_one = [&] {
    return records::scan_strict(file::posix_file_system(), folder,
                                records::json_reader<Task>(file::posix_file_system()));
  };
  const auto every = [](const Task&, const domain::Mentions&) { return true; };
  // The first damaged file by name is the one reported, whichever thread read it.
  write_file(root / "tasks/extra-150.json", "{");
  write_file(root / "tasks/extra-250.json", "[]");
  let_files_settle();
  const auto damaged = open_stores();
  const std::string failure = one_by_one().error().display();
  EXPECT_NE(failure.find("extra-150.json"), std::string::npos) << failure;
  EXPECT_EQ(damaged->tasks().list_all().error().display(), failure);
  EXPECT_EQ(open_stores()->tasks().list_mentioning(every).error().display(), failure);
  EXPECT_EQ(damaged->tasks().list_mentioning(every).error().display(), failure);

  // Mended, every task is listed as read one by one, by each way of listing.
  write_extra_task(150);
  write_extra_task(250);
  let_files_settle();
  const auto by_id = [](std::vector<Task> tasks) {
    std::ranges::sort(tasks, {}, &Task::id);
    return json_of(std::expected<std::vector<Task>, StoreError>(std::move(tasks)));
  };
  const std::string expected = by_id(one_by_one().value());
  EXPECT_EQ(by_id(damaged->tasks().list_all().value()), expected);
  EXPECT_EQ(by_id(open_stores()->tasks().list_mentioning(every).value()), expected);
  EXPECT_EQ(by_id(open_stores()->tasks().list_all().value()), expected);
  EXPECT_GT(damaged->tasks().list_all().value().size(), static_cast<std::size_t>(kExtraTasks));
}

TEST_F(HeldFillTest, EndsWhereItsStepsStopIt) {
  const auto stores = open_stores();
  // The listing of the task folder, then one batch of the tasks, which fill more than one.
  static_assert(kExtraTasks > kFillBatch);
  CountedSteps steps(2);
  EXPECT_FALSE(stores->fill_held(steps));
  EXPECT_EQ(steps.ran(), 2u);
  EXPECT_EQ(stores->held_count(), kFillBatch);
  EXPECT_EQ(answers(*stores), answers(*open_stores()));
}

}  // namespace
}  // namespace tessel::store
