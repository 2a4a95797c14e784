// The task runtime of the commands: a fixed pool of worker threads, started at first use, that
// runs every command body as a detached task. Tasks run concurrently and in no fixed order; a task
// may block its worker (file input and output, a picker waiting for the user). A worker that has
// run a task watches for the next one a moment before it sleeps: the page's calls come in quick
// runs, and waking a sleeping worker would cost more than a small command's whole work.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessel {

// Runs tasks somewhere other than the caller's thread.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // Starts `task`; returns at once, and nothing waits for the task or keeps a handle to it.
  virtual void spawn(std::move_only_function<void()> task) = 0;
};

class WorkerPool final : public TaskRunner {
 public:
  // A pool of `workers` threads (at least one), none started yet.
  explicit WorkerPool(std::size_t workers);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs every task already handed over, then joins the workers.
  ~WorkerPool() override;

  void spawn(std::move_only_function<void()> task) override;

  // The pool size for this machine: the number of processors, at least four, so that a few
  // commands blocked on the user or the disk do not hold the others back.
  static std::size_t default_size();
  // The size of the pool of the commands that wait on a remote host. Each such wait is bounded
  // (a link preview gives up after 10 s) and starts with something the user does, so this many
  // run at once before one queues; threads start only as they are needed.
  static std::size_t network_size();

  // How long a worker watches for a task before it sleeps.
  static constexpr std::chrono::microseconds kWatchBeforeSleep{500};

 private:
  void work();

  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::move_only_function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;      // workers waiting for a task, watching or asleep
  std::size_t watching_ = 0;  // of those, the ones watching
  // The tasks handed over and not yet taken, readable without the lock by a watching worker.
  std::atomic<std::size_t> queued_{0};
  bool stopping_ = false;
};

}  // namespace tessel
