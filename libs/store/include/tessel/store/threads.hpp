// Threads and Messages, the stores of discussion threads and their messages. Neither record
// carries a project id: a thread is filed in the project folder that holds its topic's file, a
// message in the one that holds its thread's file, decided when it is created and never changed.
// A thread is filed while the topic store's lock is held shared (a message while the thread
// store's is), so a parent removed at the same moment cannot leave a child filed after it has
// gone; no topic operation takes the thread store's lock, nor a thread operation the message
// store's, so this order cannot deadlock. Lists are lenient: a thread or message file that cannot
// be read or decoded is left out (named on standard error). The records read are held in memory,
// each file decoded again only when it changed (RecordCache). Listing the children of a parent that
// no project holds is refused as creating one is. Safe to share between threads: lists and lookups
// take the store's lock shared, every change exclusively.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"
#include "tessel/store/topics.hpp"

namespace tessel::store {

class FillSteps;

// Returns the name of the first folder under `root`, in byte order, that holds the topic's file;
// the refusal "topic {quoted id} not found in any project" when none does, StoreError::NotFound
// when the data folder cannot be listed. It takes no lock.
[[nodiscard]] std::expected<std::string, StoreError> project_of_topic(file::FileSystem& file_system,
                                                                      std::string_view root,
                                                                      std::string_view topic_id);
// Returns the folder that holds the thread's file, as project_of_topic does for a topic, with
// the refusal "thread {quoted id} not found in any project".
[[nodiscard]] std::expected<std::string, StoreError> project_of_thread(
    file::FileSystem& file_system, std::string_view root, std::string_view thread_id);

class Threads final : private StoreBase, public ThreadRepository {
 public:
  // The store over the data folder `root`; `topics` is the store of the threads' topics, which
  // must outlive it.
  Threads(std::string root, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
          const Topics& topics, file::FileSystem& file_system)
      : StoreBase(std::move(root), std::move(clock), std::move(ids), file_system),
        topics_(&topics) {}

  // Returns the topic's threads, oldest first, ties by id; the refusal "topic {quoted id} not
  // found in any project" when no project holds the topic.
  [[nodiscard]] std::expected<std::vector<domain::Thread>, StoreError> list_by_topic(
      std::string_view topic_id) const override;
  // Returns the threads filed in the project's folder, oldest first, ties by id; a missing
  // folder, or a project id that can name none, is empty.
  [[nodiscard]] std::expected<std::vector<domain::Thread>, StoreError> list_by_project(
      std::string_view project_id) const override;
  // Files a new thread in the project that holds its topic, with a new id when it has none and
  // the clock's time as its creation time.
  [[nodiscard]] std::expected<domain::Thread, StoreError> create(
      domain::Thread thread) const override;
  // Replaces the thread's name as given; nothing else changes.
  [[nodiscard]] std::expected<void, StoreError> rename(std::string_view id,
                                                       std::string_view name) const override;
  // Removes the thread's file; its messages stay.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  friend class Messages;

  const Topics* topics_;
  RecordCache<domain::Thread> cache_;
};

class Messages final : private StoreBase, public MessageRepository {
 public:
  // The store over the data folder `root`; `threads` is the store of the messages' threads,
  // which must outlive it.
  Messages(std::string root, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
           const Threads& threads, file::FileSystem& file_system)
      : StoreBase(std::move(root), std::move(clock), std::move(ids), file_system),
        threads_(&threads) {}

  // Returns the thread's messages, oldest first, ties by id; the refusal "thread {quoted id} not
  // found in any project" when no project holds the thread.
  [[nodiscard]] std::expected<std::vector<domain::Message>, StoreError> list_by_thread(
      std::string_view thread_id) const override;
  // Returns the messages filed in the project's folder that `keep` accepts, oldest first, ties by
  // id; a missing folder, or a project id that can name none, is empty.
  [[nodiscard]] std::expected<std::vector<domain::Message>, StoreError> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Message>& keep) const override;
  [[nodiscard]] std::expected<domain::Message, StoreError> get_by_id(
      std::string_view id) const override;
  // Files a new message in the project that holds its thread, with a new id when it has none and
  // the clock's time as its creation time; body and author are kept as given.
  [[nodiscard]] std::expected<domain::Message, StoreError> create(
      domain::Message message) const override;
  // Removes the message's file.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  const Threads* threads_;
  RecordCache<domain::Message> cache_;
};

}  // namespace tessel::store
