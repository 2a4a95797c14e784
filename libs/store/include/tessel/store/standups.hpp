// Standups, the store of each project's daily notes, kept inside the project's folder, at most
// one per project and calendar day: create tests for a standup of that day and writes under one
// exclusive hold of the lock, so concurrent creates of the same day cannot both succeed. The
// standups read are held in memory, each file decoded again only when it changed. Safe to
// share between threads: lists and lookups take the store's lock shared, every change
// exclusively.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/day.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class FillSteps;

class Standups final : private StoreBase, public StandupRepository {
 public:
  // The store over the data folder `root`; it touches no file until used.
  using StoreBase::StoreBase;

  // Returns the project's standups, latest day first, each with an empty node list.
  [[nodiscard]] std::expected<std::vector<domain::Standup>, StoreError> list_by_project(
      std::string_view project_id) const override;
  [[nodiscard]] std::expected<std::vector<domain::Standup>, StoreError> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Standup>& keep) const override;
  [[nodiscard]] std::expected<domain::Standup, StoreError> get_by_id(
      std::string_view id) const override;
  // Returns the project's standup of `day`; StoreError::NotFound when it has none.
  [[nodiscard]] std::expected<domain::Standup, StoreError> get_by_day(
      std::string_view project_id, const domain::Day& day) const override;
  // Writes a new standup into its project's folder: refused with "a standup belongs to a
  // project" when it names none, StoreError::AlreadyExists when the project has one of that day.
  [[nodiscard]] std::expected<domain::Standup, StoreError> create(
      domain::Standup standup) const override;
  // Replaces the standup's nodes and stamps its change time; returns the nodes as written.
  [[nodiscard]] std::expected<domain::NodeList, StoreError> save_nodes(
      std::string_view id, domain::NodeList nodes) const override;
  // Removes the standup's file; every failure to remove it is reported with its path.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Returns the first standup, in file-name order, of the project's folder whose day is `day`;
  // StoreError::NotFound when none is, and the error of the first file that cannot be read. It
  // takes no lock.
  [[nodiscard]] static std::expected<domain::Standup, StoreError> by_day(
      file::FileSystem& file_system, std::string_view root, std::string_view project_id,
      const domain::Day& day);

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  RecordCache<domain::Standup> cache_;
};

}  // namespace tessel::store
