#include "command/worker_pool.hpp"

#include <algorithm>
#include <utility>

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
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (idle_ < tasks_.size() && threads_.size() < size_) {
      threads_.emplace_back([this] { work(); });
    }
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;
    std::move_only_function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace tessel
