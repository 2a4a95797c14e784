// The first command a person makes while the background fill of held records still runs, timed on
// generated data folders of 10,000 tasks across 20 projects (and 50,000 with TESSEL_BENCH_50K=1,
// as generating that folder takes minutes). Each round opens the application state as start-up
// does, starts the fill as the window does once it shows, and at once makes the command as the
// dispatcher runs it (its turn before the fill, the data folder shared, the refusal checked); then
// waits for the fill and times the same command again, warm. Printed per size and command: the
// first call during the fill against the warm one, the first call made once the fill has ended
// against the warm calls after it (goal: at most 2x), the first call on a state with no fill
// against the warm one (every file read by the command itself), and how long the fill took
// against the warm call. Each figure is the median of its rounds.
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "support/data_folder.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/folder_gate.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/service/wiki.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tessel::state::AppState;

constexpr int kProjects = 20;

double median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A generated data folder with its settings beside it, recorded as current so that the fill runs.
class Folder {
 public:
  explicit Folder(int tasks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-fill-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    home_ = pattern;
    data_dir_ = (home_ / "data").string();
    if (!tessel::bench::FolderGenerator(
             data_dir_, tessel::bench::FolderShape{.tasks = tasks, .project_count = kProjects})
             .write_all()) {
      fmt::print(stderr, "the data folder could not be written\n");
      std::exit(1);
    }
    const auto state = open();
    if (!tessel::migration::record_data_version(state->settings(),
                                                tessel::migration::runner::latest_version())) {
      std::exit(1);
    }
    const auto& stores = *state->stores();
    const std::vector<tessel::domain::Project> projects = stores.projects().list().value();
    for (const auto& project : projects) {
      const auto pages = stores.wiki().list_by_project(project.id).value();
      if (!pages.empty()) {
        page_id_ = pages.front().id;
        break;
      }
    }
    // Files that changed within the last tick of the file system's clock are not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  [[nodiscard]] std::unique_ptr<AppState> open() const {
    auto opened = AppState::open(
        tessel::settings::Store(tessel::settings::Locations::under_home(home_.string()),
                                tessel::file::posix_file_system()),
        data_dir_, tessel::file::posix_file_system_beneath(data_dir_),
        std::make_shared<tessel::clock::SystemClock>(), std::make_shared<tessel::ids::RandomIds>());
    if (!opened) {
      fmt::print(stderr, "the state could not be opened: {}\n", opened.error());
      std::exit(1);
    }
    return std::move(*opened);
  }

  [[nodiscard]] const std::string& page_id() const { return page_id_; }

 private:
  std::filesystem::path home_;
  std::string data_dir_;
  std::string page_id_;
};

struct Command {
  std::string name;
  std::function<bool(AppState&)> body;
};

// Runs `command` as the dispatcher runs a command that touches records; returns its time.
double time_command(AppState& state, const Command& command) {
  const auto start = Clock::now();
  const auto turn = state.commands_first().take_turn();
  const auto folder_in_use = tessel::migration::share_folder(state.migration_lock());
  if (state.records_refusal() || !command.body(state)) {
    fmt::print(stderr, "{} failed\n", command.name);
    std::exit(1);
  }
  return milliseconds_since(start);
}

// The median of five calls of `command` on a state whose first call has been made.
double warm_time(AppState& state, const Command& command) {
  std::vector<double> calls;
  for (int call = 0; call < 5; ++call) calls.push_back(time_command(state, command));
  return median(std::move(calls));
}

void measure(int tasks) {
  const Folder folder(tasks);
  const std::vector<Command> commands = {
      {"find_wiki_backlinks",
       [&](AppState& state) {
         return tessel::service::WikiService(state.services())
             .backlinks(folder.page_id())
             .has_value();
       }},
      {"list_tasks",
       [](AppState& state) {
         return tessel::service::TaskService(state.services()).list_all().has_value();
       }},
  };
  const int rounds = tasks >= 50'000 ? 3 : 5;
  fmt::print("{} tasks, {} rounds each\n", tasks, rounds);
  for (const Command& command : commands) {
    std::vector<double> first_ratio, after_ratio, cold_ratio, fill_ratio, warm_times;
    for (int round = 0; round < rounds; ++round) {
      double first = 0, fill = 0, warm = 0, after_fill = 0, after_warm = 0;
      {
        const auto state = folder.open();
        const auto started = Clock::now();
        state->start_filling_held_records();
        first = time_command(*state, command);
        state->held_records_fill().wait();
        fill = milliseconds_since(started);
        warm = warm_time(*state, command);
      }
      {
        // The first call once the fill has ended, against the warm calls of the same state.
        const auto state = folder.open();
        state->start_filling_held_records();
        state->held_records_fill().wait();
        after_fill = time_command(*state, command);
        after_warm = warm_time(*state, command);
      }
      double cold = 0;
      {
        const auto state = folder.open();
        cold = time_command(*state, command);
      }
      first_ratio.push_back(first / warm);
      after_ratio.push_back(after_fill / after_warm);
      cold_ratio.push_back(cold / warm);
      fill_ratio.push_back(fill / warm);
      warm_times.push_back(after_warm);
    }
    fmt::print(
        "  {:<20} first during the fill {:7.2f}x warm   first after the fill {:5.2f}x warm   "
        "first without a fill {:7.2f}x warm   whole fill {:7.2f}x warm   (warm {:.2f} ms)\n",
        command.name, median(first_ratio), median(after_ratio), median(cold_ratio),
        median(fill_ratio), median(warm_times));
  }
}

}  // namespace

void print_load(const char* when) {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3) {
    fmt::print("load average {}: {:.2f} {:.2f} {:.2f}\n", when, load[0], load[1], load[2]);
  }
}

int main() {
  print_load("before");
  measure(10'000);
  if (const char* large = std::getenv("TESSEL_BENCH_50K"); large && std::string(large) == "1") {
    measure(50'000);
  }
  print_load("after");
  return 0;
}
