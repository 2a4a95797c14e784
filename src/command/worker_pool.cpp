/*
 * Runs queued tasks on threads that are started on demand, up to size_. spawn queues a task under
 * the mutex, and each thread loops in work, where it counts itself idle, watches or sleeps, takes
 * the oldest task and runs it without the lock. idle_ and watching_ change only under the mutex,
 * while queued_ repeats the queue's length for watchers that have let the lock go.
 */
#include "command/worker_pool.hpp"

#include <algorithm>
#include <utility>

#include "command/spin_wait.hpp"

namespace tessel {

WorkerPool::WorkerPool(std::size_t workers) : size_(std::max<std::size_t>(workers, 1)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t WorkerPool::default_size() {
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 4);
}

std::size_t WorkerPool::network_size() { return 32; }

void WorkerPool::spawn(std::move_only_function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    queued_.store(tasks_.size(), std::memory_order_release);
    // A new thread counts as idle only once it holds the lock. With none started, two quick calls
    // therefore compare 0 with 1, then 0 with 2, and start two threads if size_ allows.
    if (idle_ < tasks_.size() && threads_.size() < size_) {
      threads_.emplace_back([this] { work(); });
    }
    // Each watching worker takes the lock and looks at the queue before it sleeps, so as many
    // tasks as there are watchers need no wake-up.
    wake = watching_ < tasks_.size();
  }
  if (wake) ready_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  bool ran_a_task = false;
  for (;;) {
    ++idle_;
    if (ran_a_task && tasks_.empty() && !stopping_) {
      ++watching_;
      lock.unlock();
      static_cast<void>(spin_until([this] { return queued_.load(std::memory_order_acquire) > 0; },
                                   kWatchBeforeSleep));
      lock.lock();
      --watching_;
    }
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    // The wait ends on an empty queue only when stopping_ is set, so tasks still queued at
    // destruction run first.
    if (tasks_.empty()) return;
    std::move_only_function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    queued_.store(tasks_.size(), std::memory_order_release);
    ran_a_task = true;
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace tessel
