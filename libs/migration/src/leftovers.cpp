#include "tessel/migration/leftovers.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "data_folder.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

std::string leftover_prefix(std::string_view data_name) {
  return fmt::format(".{}.replaced-", data_name);
}

}  // namespace

bool is_leftover_name(std::string_view data_name, std::string_view name) {
  const std::string prefix = leftover_prefix(data_name);
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string leftover_name(std::string_view data_name, int number) {
  return leftover_prefix(data_name) + std::to_string(number);
}

LeftoverRemoval::~LeftoverRemoval() {
  {
    const std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LeftoverRemoval::remove_later(std::string path) {
  {
    const std::lock_guard guard(mutex_);
    queue_.push_back(std::move(path));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

void LeftoverRemoval::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !removing_; });
}

void LeftoverRemoval::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    removing_ = true;
    lock.unlock();
    if (auto removed = file::remove_tree(file_system_, path); !removed) {
      fmt::print(stderr, "restore: the replaced folder {} is left for the next start: {}: {}\n",
                 path, removed.error().path, removed.error().source.display());
    }
    lock.lock();
    removing_ = false;
    changed_.notify_all();
  }
}

std::expected<void, Error> remove_leftovers(const Context& context) {
  auto staging = staging_of(context);
  if (!staging) return std::unexpected(std::move(staging).error());
  auto parent = context.file_system->open_folder(staging->parent, file::Links::kFollow);
  if (!parent) {
    if (parent.error().is_not_found()) return {};
    return std::unexpected(Error::io(staging->parent, parent.error()));
  }
  auto entries = (*parent)->list();
  if (!entries) return std::unexpected(Error::io(staging->parent, entries.error()));
  std::expected<void, Error> result;
  for (const file::FolderEntry& entry : *entries) {
    if (!is_leftover_name(staging->data_name, entry.name)) continue;
    const std::string path = store::fs::append_name(staging->parent, entry.name);
    if (auto removed = file::remove_tree(*context.file_system, path); !removed && result) {
      result = std::unexpected(Error::io(removed.error().path, removed.error().source));
    }
  }
  return result;
}

}  // namespace tessel::migration::backup
