// An attachment reconciler for tests: it records every call as one line ("add A wiki p1",
// "remove B topic m1", followed by " (" and the text of `note` when one is set, to show what was
// stored at the time of the call) and fails the calls for the attachment ids it is told to fail.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/service/attachment_reconciler.hpp"

namespace tessel::service::testing {

class RecordingReconciler final : public AttachmentReconciler {
 public:
  std::expected<void, ReconcilerError> add_reference(std::string_view attachment_id,
                                                     domain::ContextType context,
                                                     std::string_view context_id) override {
    record("add", attachment_id, context, context_id);
    if (fails(attachment_id)) return std::unexpected(ReconcilerError("disk full"));
    return {};
  }
  std::expected<std::size_t, ReconcilerError> remove_reference(
      std::string_view attachment_id, domain::ContextType context,
      std::string_view context_id) override {
    record("remove", attachment_id, context, context_id);
    if (fails(attachment_id)) return std::unexpected(ReconcilerError("disk full"));
    return 0;
  }

  // Called at each call; its text is added to the call's line.
  std::function<std::string()> note;

  // Makes every later call for `attachment_id` fail.
  void fail_for(std::string attachment_id) {
    std::lock_guard guard(mutex_);
    failing_.insert(std::move(attachment_id));
  }
  // Returns the calls so far and forgets them.
  std::vector<std::string> take_calls() {
    std::lock_guard guard(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  void record(std::string_view what, std::string_view attachment_id, domain::ContextType context,
              std::string_view context_id) {
    std::string line = std::string(what) + " " + std::string(attachment_id) + " " +
                       std::string(context.word()) + " " + std::string(context_id);
    if (note) line += " (" + note() + ")";
    std::lock_guard guard(mutex_);
    calls_.push_back(std::move(line));
  }
  bool fails(std::string_view attachment_id) {
    std::lock_guard guard(mutex_);
    return failing_.contains(std::string(attachment_id));
  }

  std::mutex mutex_;
  std::set<std::string> failing_;
  std::vector<std::string> calls_;
};

}  // namespace tessel::service::testing
