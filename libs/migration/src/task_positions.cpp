// Version 13: every task gets a place in the manual order. Tasks that have a "position" keep it;
// the others follow the highest one, 1024 apart, oldest created first (ties by id), so the order
// users saw before becomes the manual order. The table of tasks to place is keyed by file, so two
// files holding the same id each get their own position.
#include <algorithm>

#include "step_files.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/migration/steps.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::migration::task_positions {
namespace {

constexpr double kSpacing = 1024;

struct Unplaced {
  std::string path;
  records::Record record;
  domain::Task task;
};

}  // namespace

StepResult task_positions(const Context& context) {
  TESSEL_TRY(const auto files, files_of(context, "tasks"));
  if (!files) return {};
  double highest = 0;
  std::vector<Unplaced> unplaced;
  for (const std::string& file : *files) {
    auto bytes = context.file_system->read_file(file, store::fs::kMaxRecordFileBytes);
    if (!bytes) return std::unexpected(Error::io(file, bytes.error()));
    auto record = gocompat::json::from_slice<records::Record>(*bytes);
    if (!record) return std::unexpected(Error::decode(file, std::move(record).error()));
    if (!record->has_value()) return std::unexpected(records::null_record(file));
    auto task = gocompat::json::from_slice<domain::Task>(*bytes);
    if (!task) return std::unexpected(Error::decode(file, std::move(task).error()));
    if ((*record)->contains("position")) {
      highest = std::max(highest, task->position);
    } else {
      unplaced.push_back(Unplaced{file, std::move(*record), std::move(*task)});
    }
  }
  std::stable_sort(unplaced.begin(), unplaced.end(), [](const Unplaced& a, const Unplaced& b) {
    const auto by_creation = compare_instants(a.task.created_at, b.task.created_at);
    if (by_creation != 0) return by_creation < 0;
    return a.task.id < b.task.id;
  });
  for (std::size_t k = 0; k < unplaced.size(); ++k) {
    Unplaced& task = unplaced[k];
    task.record->insert_or_assign(
        "position", gocompat::json::GoAny::number(static_cast<double>(k + 1) * kSpacing + highest));
    TESSEL_TRY_VOID(records::write_record(*context.file_system, task.path, task.record));
  }
  return {};
}

}  // namespace tessel::migration::task_positions
