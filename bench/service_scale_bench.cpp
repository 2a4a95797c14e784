// The workspace at the scale people keep: the commands that touch many records, timed over
// generated data folders of 1,000 and 10,000 tasks across 20 projects (and 50,000 with
// TESSEL_BENCH_50K=1, as generating that folder takes minutes). Each command runs through the
// services over the real stores, as its command body calls them; each figure is the median of its
// calls. Printed per size: each time, its ratio to the baseline of the same size (reading one task
// by id, the least a command can do), list_tasks' ratio to encoding its answer alone, and the
// growth of each time from one size to the next, with the load average at the start and the end.
// Beside each growth stands the growth of the CPU time the calls took (the process's, page faults
// included), which other work on a busy machine stretches far less than the time on the clock, and
// the growth of the least CPU time any one call took, which is steadier still: work that reads
// much memory slows down by more than the share of the processor it loses while others run.
// Each size is timed minutes after the one before it, and this machine's speed drifts between
// such moments; so the growth is also timed with every call on one size paired with a call on the
// other, both folders open at once, and given as the median of the pairs' ratios.
// list_tasks' answer is made and written as the command makes and writes it.
// A second baseline, writing one task (a title change: one read and one durable write, the file and
// its folder synced), is the least a command that changes a task can cost.
// Beside list_tasks' growth stands the growth of a pass that is linear by construction: one read
// of every cache line of as much memory as the folder's held tasks take, a task-sized piece at a
// time in a shuffled order (the listing's order is not the order the tasks were read in). The
// pass's growth is what this machine's caches alone make of linear work over that much memory, so
// list_tasks grows no worse than linearly where its growth is at most the pass's.
// Each command runs three ways: on stores that hold the records they have read (as the
// application's do after its first call); on stores opened just before the call, which read every
// file as the stores did before they held records; and as the first call on stores opened and then
// filled in the background to the end (Stores::fill_held on a thread of its own), as a person meets
// the first call once the window has shown. The first call is printed as a ratio to the held one.
// What the filled stores hold is printed as a ratio to the bytes of the data folder: the growth of
// the bytes the C library has handed out, and of the process's resident memory, from before the
// stores were opened to after the fill.
#include <fmt/format.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/data_folder.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/dto/tasks.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/service/backlinks.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/services.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/stores.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tessel::service::TaskService;

constexpr int kProjects = 20;

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

// The CPU time the process has used, in milliseconds.
double cpu_milliseconds() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The bytes the C library has handed out and not taken back.
std::size_t bytes_in_use() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The process's resident memory in bytes.
std::size_t resident_bytes() {
  std::ifstream file("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  file >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The bytes of every file under `root`.
std::size_t bytes_of_folder(const std::filesystem::path& root) {
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

// Work that is linear by construction: reading every cache line of a block of `bytes`, in
// `pieces` equal pieces visited in a shuffled order.
class LinearPass {
 public:
  LinearPass(std::size_t bytes, std::size_t pieces)
      : words_(std::max(bytes / sizeof(std::uint64_t), pieces), 1),
        order_(pieces),
        piece_words_(words_.size() / pieces) {
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::ranges::shuffle(order_, std::mt19937(1));
  }

  [[nodiscard]] std::size_t bytes() const { return words_.size() * sizeof(std::uint64_t); }

  void run() const {
    constexpr std::size_t kWordsPerLine = 64 / sizeof(std::uint64_t);
    std::uint64_t sum = 0;
    for (const std::size_t piece : order_) {
      const std::uint64_t* words = words_.data() + piece * piece_words_;
      for (std::size_t word = 0; word < piece_words_; word += kWordsPerLine) sum += words[word];
    }
    volatile std::uint64_t kept = sum;  // so that the reads are made
    (void)kept;
  }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<std::size_t> order_;
  std::size_t piece_words_;
};

// The medians of a command's calls, in milliseconds: on the clock, and of CPU time; and the least
// CPU time of a call.
struct Timing {
  double wall = 0;
  double cpu = 0;
  double least_cpu = 0;
};

// Returns the medians of `calls` runs of `run`; a run that fails stops the benchmark.
Timing time_calls(int calls, const std::function<bool(int)>& run) {
  std::vector<double> times;
  std::vector<double> cpu_times;
  for (int call = 0; call < calls; ++call) {
    const auto start = Clock::now();
    const double cpu_start = cpu_milliseconds();
    if (!run(call)) {
      fmt::print(stderr, "a call failed\n");
      std::exit(1);
    }
    cpu_times.push_back(cpu_milliseconds() - cpu_start);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double least_cpu = std::ranges::min(cpu_times);
  return {median(std::move(times)), median(std::move(cpu_times)), least_cpu};
}

struct Figures {
  int tasks = 0;
  std::map<std::string, double> milliseconds;  // by command, with the records held
  std::map<std::string, double> cpu;           // the same calls' CPU time
  std::map<std::string, double> least_cpu;     // the least CPU time of one of those calls
  std::map<std::string, double> cold;          // by command, with nothing held yet
  std::map<std::string, double> first;         // by command, the first call after a fill
  std::map<std::string, double> first_cpu;     // the same calls' CPU time
  double baseline = 0;                         // reading one task by id
  double one_write = 0;                        // changing the title of one task
  double answer_alone = 0;                     // encoding list_tasks' answer
  double answer_alone_cpu = 0;                 // its CPU time
};

const std::vector<std::string> kCommands = {"find_wiki_backlinks", "create_task", "move_task",
                                            "delete_task",         "list_tasks",  "list_projects"};

// The stores over a data folder and the services over them, as the application opens them.
struct Workspace {
  explicit Workspace(const std::filesystem::path& root)
      : stores(tessel::store::Stores::open(root.string(), clock, ids,
                                           tessel::file::posix_file_system())
                   .value()),
        services(stores, tessel::file::posix_file_system(), clock, ids) {}

  std::shared_ptr<tessel::clock::SystemClock> clock =
      std::make_shared<tessel::clock::SystemClock>();
  std::shared_ptr<tessel::ids::RandomIds> ids = std::make_shared<tessel::ids::RandomIds>();
  std::shared_ptr<const tessel::store::Stores> stores;
  tessel::service::Services services;
};

// Fills the stores of `workspace` as the application does once its window shows: on a thread of
// its own, to the end.
void fill_in_background(Workspace& workspace) {
  std::thread fill([&] {
    tessel::store::AllSteps steps;
    if (!workspace.stores->fill_held(steps)) std::exit(1);
  });
  fill.join();
}

// A generated data folder of one size, with stores that hold its records, kept open until the
// benchmark ends so that two sizes can be timed side by side.
class Sized {
 public:
  explicit Sized(int tasks) : tasks_(tasks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-scale-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    root_ = pattern;
    if (!tessel::bench::FolderGenerator(
             root_, tessel::bench::FolderShape{.tasks = tasks, .project_count = kProjects})
             .write_all()) {
      fmt::print(stderr, "the data folder could not be written\n");
      std::exit(1);
    }
    // Files that changed within the last tick of the file system's clock are not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    folder_bytes_ = bytes_of_folder(root_);
    const std::size_t in_use_before = bytes_in_use();
    const std::size_t resident_before = resident_bytes();
    held_ = std::make_unique<Workspace>(root_);
    const tessel::store::Stores& stores = *held_->stores;
    const std::vector<tessel::domain::Project> projects = stores.projects().list().value();
    project_id_ = projects.front().id;
    for (const auto& project : projects) {
      auto pages = stores.wiki().list_by_project(project.id).value();
      if (!pages.empty()) {
        page_id_ = pages.front().id;
        break;
      }
    }
    // The first read of the tasks reads them all, and what it takes is the memory the linear pass
    // reads.
    const std::size_t before = bytes_in_use();
    (void)stores.tasks().list_held().value();
    const std::size_t after = bytes_in_use();
    const std::size_t resident_after = resident_bytes();
    const std::size_t held_bytes = after > before ? after - before : 0;
    linear_pass_ = std::make_unique<LinearPass>(held_bytes, static_cast<std::size_t>(tasks));
    // The rest is filled as the application fills it; the linear pass's own block is not counted.
    const std::size_t in_use_before_fill = bytes_in_use();
    const std::size_t resident_before_fill = resident_bytes();
    fill_in_background(*held_);
    held_records_ = stores.held_count();
    held_bytes_ = (after - in_use_before) + (bytes_in_use() - in_use_before_fill);
    resident_growth_ =
        (resident_after - resident_before) + (resident_bytes() - resident_before_fill);
    const std::vector<tessel::domain::Task> own =
        stores.tasks().list_by_project(project_id_).value();
    first_ = own.at(0).id;
    second_ = own.at(1).id;
    moving_ = own.back().id;
    // The first listing reads whatever a later call may hold; it is not counted.
    (void)TaskService(held_->services).list_all();
  }
  Sized(const Sized&) = delete;
  Sized& operator=(const Sized&) = delete;
  ~Sized() {
    held_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] int tasks() const { return tasks_; }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] Workspace& held() { return *held_; }
  [[nodiscard]] const std::string& moving() const { return moving_; }
  [[nodiscard]] const std::vector<tessel::dto::tasks::HeldTaskDto>& listed() const {
    return listed_;
  }
  // Lets go of the last listing, so that freeing it is not counted in the call that lists next.
  void forget_listed() { std::vector<tessel::dto::tasks::HeldTaskDto>().swap(listed_); }
  [[nodiscard]] const LinearPass& linear_pass() const { return *linear_pass_; }
  // The bytes of the data folder's files; what the filled stores of held() took, as the bytes
  // handed out and as the growth of resident memory; and how many records they hold.
  [[nodiscard]] std::size_t folder_bytes() const { return folder_bytes_; }
  [[nodiscard]] std::size_t held_bytes() const { return held_bytes_; }
  [[nodiscard]] std::size_t resident_growth() const { return resident_growth_; }
  [[nodiscard]] std::size_t held_records() const { return held_records_; }

  // Runs the command `name` once on `workspace`, over this folder, as its command body calls the
  // services; returns whether it succeeded. Each task deleted is one created before.
  bool run(const std::string& name, Workspace& workspace) {
    if (name == "find_wiki_backlinks") {
      return tessel::service::backlinks::backlinks(*workspace.stores, page_id_).has_value();
    }
    if (name == "create_task") {
      auto made = TaskService(workspace.services)
                      .create(project_id_, "A task made by the benchmark", false);
      if (made) created_.push_back(made->id);
      return made.has_value();
    }
    if (name == "move_task") {
      return TaskService(workspace.services).move_task(moving_, first_, second_).has_value();
    }
    if (name == "delete_task") {
      return TaskService(workspace.services).delete_(created_.at(deleted_++)).has_value();
    }
    if (name == "list_tasks") {
      auto all = TaskService(workspace.services).list_all();
      if (!all) return false;
      listed_.clear();
      listed_.reserve(all->size());
      for (auto& task : *all)
        listed_.push_back(tessel::dto::tasks::HeldTaskDto::from(std::move(task)));
      return tessel::gocompat::json::to_vec_compact(listed_).has_value();
    }
    if (name == "list_projects") {
      return tessel::service::ProjectService(workspace.services).list().has_value();
    }
    return false;
  }

  // The number of calls each figure is the median of at this size.
  [[nodiscard]] int calls() const { return tasks_ >= 50'000 ? 3 : tasks_ >= 10'000 ? 5 : 15; }

 private:
  int tasks_;
  std::filesystem::path root_;
  std::unique_ptr<Workspace> held_;
  std::string project_id_;
  std::string page_id_;
  std::string first_;
  std::string second_;
  std::string moving_;
  std::vector<std::string> created_;
  std::size_t deleted_ = 0;
  std::vector<tessel::dto::tasks::HeldTaskDto> listed_;
  std::unique_ptr<LinearPass> linear_pass_;
  std::size_t folder_bytes_ = 0;
  std::size_t held_bytes_ = 0;
  std::size_t resident_growth_ = 0;
  std::size_t held_records_ = 0;
};

Figures measure(Sized& sized) {
  Figures figures;
  figures.tasks = sized.tasks();
  Workspace& held = sized.held();
  const tessel::store::Stores& stores = *held.stores;
  const int calls = sized.calls();
  figures.baseline = time_calls(calls * 5, [&](int) {
                       return stores.tasks().get_by_id(sized.moving()).has_value();
                     }).wall;
  figures.one_write = time_calls(calls * 2, [&](int call) {
                        return TaskService(held.services)
                            .update_title(sized.moving(), call % 2 == 0 ? "Moved by the benchmark"
                                                                        : "Moved by the bench")
                            .has_value();
                      }).wall;
  for (const std::string& name : kCommands) {
    // Calls on held stores are quick, so there are more of them than of the calls below.
    const Timing timing = time_calls(2 * calls + 1, [&](int) { return sized.run(name, held); });
    figures.milliseconds[name] = timing.wall;
    figures.cpu[name] = timing.cpu;
    figures.least_cpu[name] = timing.least_cpu;
    if (name == "list_tasks") {
      // Encoding the answer alone, of the listing the held calls just made.
      const Timing answer_alone = time_calls(calls, [&](int) {
        return tessel::gocompat::json::to_vec_compact(sized.listed()).has_value();
      });
      figures.answer_alone = answer_alone.wall;
      figures.answer_alone_cpu = answer_alone.cpu;
    }
    // The same call on stores opened just before it, which hold nothing yet: every file is read,
    // as when every file has changed since the last call.
    std::vector<double> cold;
    for (int call = 0; call < calls; ++call) {
      sized.forget_listed();
      Workspace fresh(sized.root());
      cold.push_back(time_calls(1, [&](int) { return sized.run(name, fresh); }).wall);
    }
    figures.cold[name] = median(std::move(cold));
    // The first call on stores filled in the background, as a person meets it once the window
    // has shown.
    std::vector<double> first;
    std::vector<double> first_cpu;
    for (int call = 0; call < calls; ++call) {
      sized.forget_listed();
      Workspace filled(sized.root());
      fill_in_background(filled);
      const Timing first_call = time_calls(1, [&](int) { return sized.run(name, filled); });
      first.push_back(first_call.wall);
      first_cpu.push_back(first_call.cpu);
    }
    figures.first[name] = median(std::move(first));
    figures.first_cpu[name] = median(std::move(first_cpu));
  }
  return figures;
}

// The growth of `call` (a command or the linear pass, run on the size it is given) from `small` to
// `large`, timed in pairs: a call on one size, then one on the other (which goes first
// alternates), so that both calls of a pair meet the machine in the same state; each figure is the
// median of the pairs' ratios.
struct PairedGrowth {
  double wall = 0;
  double cpu = 0;
};

PairedGrowth paired_growth(Sized& small, Sized& large, const std::function<bool(Sized&)>& call) {
  const int pairs = 2 * large.calls() + 1;
  std::vector<double> wall;
  std::vector<double> cpu;
  const auto time_one = [&](Sized& sized) {
    return time_calls(1, [&](int) { return call(sized); });
  };
  for (int pair = 0; pair < pairs; ++pair) {
    Timing small_call;
    Timing large_call;
    if (pair % 2 == 0) {
      small_call = time_one(small);
      large_call = time_one(large);
    } else {
      large_call = time_one(large);
      small_call = time_one(small);
    }
    wall.push_back(large_call.wall / small_call.wall);
    cpu.push_back(large_call.cpu / small_call.cpu);
  }
  return {median(std::move(wall)), median(std::move(cpu))};
}

}  // namespace

int main() {
  fmt::print("load average at the start: {}\n", load_average());
  std::vector<int> sizes = {1'000, 10'000};
  if (const char* large = std::getenv("TESSEL_BENCH_50K"); large != nullptr && *large == '1') {
    sizes.push_back(50'000);
  }
  std::vector<std::unique_ptr<Sized>> folders;
  std::vector<Figures> all;
  for (const int size : sizes) {
    folders.push_back(std::make_unique<Sized>(size));
    all.push_back(measure(*folders.back()));
    const Figures& figures = all.back();
    fmt::print("\n{} tasks across {} projects (baseline: reading one task, {:.3f} ms)\n",
               figures.tasks, kProjects, figures.baseline);
    fmt::print("  writing one task: {:.3f} ms\n", figures.one_write);
    fmt::print("  {:<20} {:>10} {:>14} {:>12} {:>16} {:>14} {:>18} {:>12} {:>16}\n", "command",
               "held", "x baseline", "x one write", "nothing held", "nothing/held",
               "first after fill", "first/held", "in CPU time");
    for (const std::string& command : kCommands) {
      const double time = figures.milliseconds.at(command);
      const double cold = figures.cold.at(command);
      const double first = figures.first.at(command);
      fmt::print(
          "  {:<20} {:>7.2f} ms {:>14.0f} {:>12.2f} {:>13.2f} ms {:>14.2f} {:>15.2f} ms {:>12.2f} "
          "{:>16.2f}\n",
          command, time, time / figures.baseline, time / figures.one_write, cold, cold / time,
          first, first / time, figures.first_cpu.at(command) / figures.cpu.at(command));
    }
    // The least CPU time of one held call, which the machine's other work disturbs least: the
    // figure to set beside another build's.
    fmt::print("  least CPU time of one held call:");
    for (const std::string& command : kCommands) {
      fmt::print(" {} {:.3f} ms;", command, figures.least_cpu.at(command));
    }
    fmt::print("\n");
    const Sized& sized = *folders.back();
    const double folder = static_cast<double>(sized.folder_bytes());
    fmt::print(
        "  the filled stores hold {} records: {:.1f} MB handed out, {:.2f}x the folder's {:.1f} MB "
        "(resident memory grew {:.2f}x); per 1,000 tasks {:.1f} MB\n",
        sized.held_records(), static_cast<double>(sized.held_bytes()) / 1e6,
        static_cast<double>(sized.held_bytes()) / folder, folder / 1e6,
        static_cast<double>(sized.resident_growth()) / folder,
        static_cast<double>(sized.held_bytes()) / 1e6 / (figures.tasks / 1000.0));
    fmt::print("  list_tasks / encoding its answer alone: {:.2f} (in CPU time {:.2f})\n",
               figures.milliseconds.at("list_tasks") / figures.answer_alone,
               figures.cpu.at("list_tasks") / figures.answer_alone_cpu);
    fmt::print("  the held tasks take {:.1f} MB (as much as the linear pass reads)\n",
               static_cast<double>(folders.back()->linear_pass().bytes()) / 1e6);
  }
  for (std::size_t next = 1; next < all.size(); ++next) {
    const Figures& from = all[next - 1];
    const Figures& to = all[next];
    fmt::print("\ngrowth from {} to {} tasks ({:.0f}x the tasks)\n", from.tasks, to.tasks,
               static_cast<double>(to.tasks) / from.tasks);
    for (const std::string& command : kCommands) {
      fmt::print("  {:<20} {:>8.2f}x   in CPU time {:>6.2f}x   least CPU time {:>6.2f}x\n", command,
                 to.milliseconds.at(command) / from.milliseconds.at(command),
                 to.cpu.at(command) / from.cpu.at(command),
                 to.least_cpu.at(command) / from.least_cpu.at(command));
    }
    fmt::print("  the same, each call paired with one on the other size (median of the pairs):\n");
    PairedGrowth listing;
    for (const std::string& command : kCommands) {
      const PairedGrowth growth =
          paired_growth(*folders[next - 1], *folders[next],
                        [&](Sized& sized) { return sized.run(command, sized.held()); });
      fmt::print("  {:<20} {:>8.2f}x   in CPU time {:>6.2f}x\n", command, growth.wall, growth.cpu);
      if (command == "list_tasks") listing = growth;
    }
    const PairedGrowth linear = paired_growth(*folders[next - 1], *folders[next], [](Sized& sized) {
      sized.linear_pass().run();
      return true;
    });
    fmt::print("  {:<20} {:>8.2f}x   in CPU time {:>6.2f}x\n", "a linear pass", linear.wall,
               linear.cpu);
    fmt::print("  list_tasks' growth / the linear pass's: {:.2f} (in CPU time {:.2f})\n",
               listing.wall / linear.wall, listing.cpu / linear.cpu);
  }
  fmt::print("\nload average at the end: {}\n", load_average());
  return 0;
}
