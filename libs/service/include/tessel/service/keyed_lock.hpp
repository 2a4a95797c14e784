// KeyedLock serialises work on one key (a record) while work on other keys goes on: a mutex per
// key in use, made when the first caller asks for the key and dropped when the last one lets it
// go, so the table holds only the keys that are held or waited for. The services take a record's
// key around each read-change-write of that record, before any store lock and never inside one.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tessel::service {

class KeyedLock {
  struct Entry {
    std::mutex mutex;
    std::size_t users = 0;  // holders and waiters
  };
  using Table = std::map<std::string, Entry, std::less<>>;

 public:
  // Holds one key until it is destroyed.
  class [[nodiscard]] Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

   private:
    friend class KeyedLock;
    Guard(KeyedLock& owner, Table::iterator entry) : owner_(owner), entry_(entry) {}
    KeyedLock& owner_;
    Table::iterator entry_;
  };

  KeyedLock() = default;
  KeyedLock(const KeyedLock&) = delete;
  KeyedLock& operator=(const KeyedLock&) = delete;

  // Returns a guard once no other guard holds `key`.
  [[nodiscard]] Guard lock(std::string_view key);

  // Returns how many keys are held or waited for.
  [[nodiscard]] std::size_t keys_in_use() const;

 private:
  void release(Table::iterator entry);

  mutable std::mutex table_mutex_;
  Table table_;
};

}  // namespace tessel::service
