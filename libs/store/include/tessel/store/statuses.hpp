// Statuses, the store of the user-defined task statuses, one file per status in the global status
// folder. It stores what it is given: trimming and the refusal of empty names belong to the
// services, and nothing checks that names are unique. Lists are strict. Safe to share between
// threads: lists take the store's lock shared, changes exclusively.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/status.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/lock.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::store {

class Statuses final : public StatusRepository {
 public:
  // Returns the store over `folder`, creating it and its missing parents (mode 0700).
  [[nodiscard]] static std::expected<Statuses, StoreError> open(std::string folder,
                                                                std::shared_ptr<ids::Ids> ids,
                                                                file::FileSystem& file_system);

  // Returns every status by name, then id.
  [[nodiscard]] std::expected<std::vector<domain::Status>, StoreError> list_all() const override;
  // Writes the status (a new id when it has none; one of the same id is replaced) and returns it.
  [[nodiscard]] std::expected<domain::Status, StoreError> create(
      domain::Status status) const override;
  // Replaces the stored status's name with `name` as given; StoreError::NotFound whenever the
  // stored status cannot be read, whatever the cause.
  [[nodiscard]] std::expected<void, StoreError> rename(std::string_view id,
                                                       std::string_view name) const override;
  // Removes the status's file; StoreError::NotFound when there is none.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

 private:
  Statuses(std::string folder, std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system)
      : folder_(std::move(folder)), ids_(std::move(ids)), file_system_(&file_system) {}

  std::string folder_;
  std::shared_ptr<ids::Ids> ids_;
  file::FileSystem* file_system_;
  Lock lock_;
};

}  // namespace tessel::store
