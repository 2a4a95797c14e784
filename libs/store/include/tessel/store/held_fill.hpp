// The fill of what the stores hold, run in the background once the application shows its window,
// so that the first command a person makes finds the records decoded as every later one does. A
// fill goes a folder at a time in small steps: one lists the folder's files, each next one reads a
// batch of them (and works out what their rich text mentions) outside the cache's lock and then
// holds their records, all under the store's lock shared, as a listing takes it. So a command waits
// at most for one step, never for the whole fill; one that comes first reads for itself as it would
// without a fill, and a file that changes meanwhile is read again by the command that meets it
// (RecordCache). The runner of the steps (FillSteps) decides what else each step holds and when the
// fill stops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/store/lock.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_cache.hpp"

namespace tessel::store {

// Runs the steps of a fill, one at a time.
class FillSteps {
 public:
  virtual ~FillSteps() = default;
  // Runs `step` unless the fill is to stop; returns whether it may go on.
  [[nodiscard]] virtual bool run(const std::function<void()>& step) = 0;
};

// Runs every step at once, to the end.
class AllSteps final : public FillSteps {
 public:
  [[nodiscard]] bool run(const std::function<void()>& step) override {
    step();
    return true;
  }
};

// How many files one step reads.
inline constexpr std::size_t kFillBatch = 256;

// Holds every record file of `folder` in `cache`, taking `lock` shared for each step; returns
// false when `steps` stopped the fill.
template <typename Record>
[[nodiscard]] bool fill_folder(const RecordCache<Record>& cache, const Lock& lock,
                               file::FileSystem& file_system, const std::string& folder,
                               FillSteps& steps) {
  std::vector<typename RecordCache<Record>::Unfilled> unfilled;
  if (!steps.run([&] {
        const auto guard = lock.read();
        unfilled = cache.unfilled(file_system, folder);
      })) {
    return false;
  }
  for (std::size_t at = 0; at < unfilled.size(); at += kFillBatch) {
    const auto batch =
        std::span(std::as_const(unfilled)).subspan(at, std::min(kFillBatch, unfilled.size() - at));
    if (!steps.run([&] {
          const auto guard = lock.read();
          cache.fill(file_system, folder, batch);
        })) {
      return false;
    }
  }
  return true;
}

// Holds every record file of the kind folder of the project `project_id` under the data folder
// `root`, as fill_folder() does; a project id that can name no folder holds nothing.
template <project_dirs::ProjectHeld Record>
[[nodiscard]] bool fill_project_folder(const RecordCache<Record>& cache, const Lock& lock,
                                       file::FileSystem& file_system, std::string_view root,
                                       std::string_view project_id, FillSteps& steps) {
  const auto folder =
      fs::project_kind_dir(root, project_id, project_dirs::kKindFolder<Record>, fs::IdUse::kLookup);
  if (!folder) return true;
  return fill_folder(cache, lock, file_system, *folder, steps);
}

}  // namespace tessel::store
