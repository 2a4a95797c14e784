/*
 * Gives each key a mutex of its own, kept in the table only while a thread holds it or waits for
 * it.
 */
#include "tessel/service/keyed_lock.hpp"

namespace tessel::service {

KeyedLock::Guard KeyedLock::lock(std::string_view key) {
  Table::iterator entry;
  {
    std::lock_guard table_guard(table_mutex_);
    entry = table_.find(key);
    if (entry == table_.end()) entry = table_.try_emplace(std::string(key)).first;
    // Counted before the wait below, so that a release in the meantime does not erase the entry a
    // thread is waiting on.
    ++entry->second.users;
  }
  // Locked after the table mutex is let go; otherwise waiting for one key would block the users of
  // the others.
  entry->second.mutex.lock();
  return Guard(*this, entry);
}

void KeyedLock::release(Table::iterator entry) {
  entry->second.mutex.unlock();
  std::lock_guard table_guard(table_mutex_);
  if (--entry->second.users == 0) table_.erase(entry);
}

std::size_t KeyedLock::keys_in_use() const {
  std::lock_guard table_guard(table_mutex_);
  return table_.size();
}

KeyedLock::Guard::~Guard() { owner_.release(entry_); }

}  // namespace tessel::service
