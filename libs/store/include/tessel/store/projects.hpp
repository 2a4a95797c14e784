// Projects, the store of the workspace's projects. A project is a folder directly under the data
// folder, named by the project's id, holding its record as project.json beside the records of
// every kind that belongs to it; a folder is a project exactly when it holds project.json, and
// removing a project removes its folder with everything in it (links removed, never followed).
// Safe to share between threads: lists and lookups take the store's lock shared, every change
// takes it exclusively. The stores of the kinds inside a project folder do not take this lock.
// Where the file system tells of changes (file::ChangeWatch), the list is held between calls and
// given again while nothing changed in the data folder or in any folder directly under it, and
// the data folder's path still leads to the folder watched; any change, made by the store or by
// hand, has the next list read the folders again.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class Projects final : private StoreBase, public ProjectRepository {
 public:
  // Returns the store over the data folder `root`, creating it and its missing parents (mode
  // 0700); the failure to create it is StoreError::Io naming the folder.
  [[nodiscard]] static std::expected<Projects, StoreError> open(std::string root,
                                                                std::shared_ptr<clock::Clock> clock,
                                                                std::shared_ptr<ids::Ids> ids,
                                                                file::FileSystem& file_system);

  // Returns the folder of the project `id`; StoreError::NotFound for an id that can name no
  // folder.
  [[nodiscard]] std::expected<std::string, StoreError> dir(std::string_view id) const;

  // Returns the project of every project folder, each with an empty node list, oldest creation
  // time first, ties by id. Hidden folders are left out (no project id begins with "."), and so
  // are folders that cannot be examined (see fs::can_be_examined). One project.json that cannot
  // be read fails the whole list.
  [[nodiscard]] std::expected<std::vector<domain::Project>, StoreError> list() const override;
  // Returns the project with its nodes.
  [[nodiscard]] std::expected<domain::Project, StoreError> get_by_id(
      std::string_view id) const override;
  // Writes a new project into its own folder, made when missing: a new id when it has none, one
  // clock reading as creation and change time. A project of the same id has its project.json
  // replaced and the rest of its folder left alone.
  [[nodiscard]] std::expected<domain::Project, StoreError> create(
      domain::Project project) const override;
  // Rewrites a stored project from `project`, keeping the stored creation time and nodes and
  // stamping the change time.
  [[nodiscard]] std::expected<domain::Project, StoreError> update(
      domain::Project project) const override;
  // Replaces the stored project's nodes; `changed_at`, when given, becomes its change time.
  // Returns the nodes as written.
  [[nodiscard]] std::expected<domain::NodeList, StoreError> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<clock::GoTime>& changed_at) const override;
  // Removes the project's folder with everything in it, project.json last; StoreError::NotFound
  // when the folder holds no project.json. A failed removal names the entry that could not be
  // removed, and the project stays listed so the delete can be retried.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;
  // Removes every project folder, passing over folders that cannot be examined. It goes on past
  // a folder it cannot remove and then reports the first failure; a data folder that does not
  // exist has nothing to purge.
  [[nodiscard]] std::expected<void, StoreError> purge() const;

  // Whether the last list is held, to be given again while nothing changes.
  [[nodiscard]] bool holds_list() const;

 private:
  struct HeldList;

  Projects(std::string root, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
           file::FileSystem& file_system);

  // Reads the projects from the folders as they are now.
  [[nodiscard]] std::expected<std::vector<domain::Project>, StoreError> read_list(
      HeldList* held) const;

  std::shared_ptr<HeldList> held_;
};

}  // namespace tessel::store
