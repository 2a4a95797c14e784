// Topics, the store of the subjects under discussion in each project, kept inside the project's
// folder. A topic's links to other records, its nodes and its raw description nodes live in its
// own file and change only through their own operations, never through update. The topics read
// are held in memory, each file decoded again only when it changed (RecordCache). Safe to share
// between threads: lists and lookups take the store's lock shared, every change exclusively. The
// thread store files a thread while holding this store's lock shared, so that the topic it is
// filed under cannot be removed meanwhile.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class FillSteps;

class Topics final : private StoreBase, public TopicRepository {
 public:
  // The store over the data folder `root`; it touches no file until used.
  using StoreBase::StoreBase;

  // Returns the topics kept in the project's folder, oldest first, ties by id, each with empty
  // node and link lists.
  [[nodiscard]] std::expected<std::vector<domain::Topic>, StoreError> list_by_project(
      std::string_view project_id) const override;
  [[nodiscard]] std::expected<std::vector<domain::Topic>, StoreError> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Topic>& keep) const override;
  // Returns the topic with its nodes and links.
  [[nodiscard]] std::expected<domain::Topic, StoreError> get_by_id(
      std::string_view id) const override;
  // Writes a new topic into the folder of its project id: a new id when it has none, one clock
  // reading as creation and change time.
  [[nodiscard]] std::expected<domain::Topic, StoreError> create(domain::Topic topic) const override;
  // Rewrites the topic stored under its project id from `topic`, keeping the stored creation
  // time, nodes, links and description nodes and stamping the change time.
  [[nodiscard]] std::expected<domain::Topic, StoreError> update(domain::Topic topic) const override;
  // Replaces the topic's nodes; `changed_at`, when given, becomes its change time.
  [[nodiscard]] std::expected<domain::NodeList, StoreError> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<clock::GoTime>& changed_at) const override;
  // Appends `link` (a new id when it has none) to the links of the topic its topic id names.
  [[nodiscard]] std::expected<void, StoreError> add_link(domain::TopicLink link) const override;
  // Removes every link of the topic whose id is `link_id`; the topic is rewritten even when none
  // is.
  [[nodiscard]] std::expected<void, StoreError> remove_link(
      std::string_view topic_id, std::string_view link_id) const override;
  // Replaces the topic's raw description nodes (absent or any JSON text) and stamps its change
  // time.
  [[nodiscard]] std::expected<void, StoreError> save_description_nodes(
      std::string_view id, gocompat::json::RawJson description_nodes) const override;
  // Removes the topic's file; its threads and their messages stay.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  friend class Threads;

  // Reads the topic `id`, lets `change` alter it, stamps the change time and writes it back; the
  // caller holds the lock exclusively.
  template <typename Change>
  std::expected<void, StoreError> rewrite(std::string_view id, Change change) const;

  RecordCache<domain::Topic> cache_;
};

}  // namespace tessel::store
