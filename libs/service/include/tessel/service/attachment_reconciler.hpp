// AttachmentReconciler, the services' view of the attachment store: the services report which
// records start or stop using an attachment, and the attachment store counts the uses; an
// attachment whose last use went and that no use named again is dropped at the next start.
// Implementations are shared by every command thread at once.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/domain/closed.hpp"

namespace tessel::service {

// A failed reference change, carrying the attachment store's message.
class [[nodiscard]] ReconcilerError {
 public:
  explicit ReconcilerError(std::string text) : text_(std::move(text)) {}
  // Returns the attachment store's message.
  const std::string& display() const { return text_; }
  bool operator==(const ReconcilerError&) const = default;

 private:
  std::string text_;
};

class AttachmentReconciler {
 public:
  virtual ~AttachmentReconciler() = default;
  // Records that the record (`context`, `context_id`) uses the attachment; recording a use that
  // is already recorded changes nothing.
  [[nodiscard]] virtual std::expected<void, ReconcilerError> add_reference(
      std::string_view attachment_id, domain::ContextType context, std::string_view context_id) = 0;
  // Removes that use and returns how many uses of the attachment remain.
  [[nodiscard]] virtual std::expected<std::size_t, ReconcilerError> remove_reference(
      std::string_view attachment_id, domain::ContextType context, std::string_view context_id) = 0;
};

}  // namespace tessel::service
