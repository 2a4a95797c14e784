// Deadlines, the store of the projects' dated milestones, kept inside each project's folder; it
// can also list the deadlines of every folder under the data folder at once. A deadline stays in
// the folder it was created in, even when an update gives it another project id. The deadlines
// read are held in memory, each file decoded again only when it changed. Safe to share
// between threads: lists and lookups take the store's lock shared, every change exclusively.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class FillSteps;

class Deadlines final : private StoreBase, public DeadlineRepository {
 public:
  // The store over the data folder `root`; it touches no file until used.
  using StoreBase::StoreBase;

  // Returns the deadlines kept in the project's folder, earliest date first, ties by id.
  [[nodiscard]] std::expected<std::vector<domain::Deadline>, StoreError> list_by_project(
      std::string_view project_id) const override;
  // Returns the deadlines of every folder directly under the data folder (project or not, but
  // passing over folders that cannot be examined), in the same order; a data folder that does
  // not exist has none.
  [[nodiscard]] std::expected<std::vector<domain::Deadline>, StoreError> list_all() const override;
  [[nodiscard]] std::expected<domain::Deadline, StoreError> get_by_id(
      std::string_view id) const override;
  // Writes a new deadline into the folder of its project id with the clock's time as its
  // creation time (a new id when it has none).
  [[nodiscard]] std::expected<domain::Deadline, StoreError> create(
      domain::Deadline deadline) const override;
  // Rewrites the stored deadline, found by id, from `deadline`, keeping its creation time and
  // done flag, in the file where it was found.
  [[nodiscard]] std::expected<domain::Deadline, StoreError> update(
      domain::Deadline deadline) const override;
  // Sets the stored deadline's done flag and returns it.
  [[nodiscard]] std::expected<domain::Deadline, StoreError> set_done(std::string_view id,
                                                                     bool done) const override;
  // Removes the deadline's file; StoreError::NotFound when no project folder holds it.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  RecordCache<domain::Deadline> cache_;
};

}  // namespace tessel::store
