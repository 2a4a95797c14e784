// The deletion of a record whose content may embed attachments: the references the content held
// are released once the record is gone, so that an attachment nothing uses any more can go at
// the next start.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/service/attachments.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

// Runs `remove` (the record's deletion) and then drops the references of (`context`, `id`) to the
// attachments `held` returns (what the stored record embeds, read just before). The record's key,
// which the node service holds for a content change, is held from that read to the removal, so
// no embed can slip in between; it is let go before the references are dropped.
template <typename Held, typename Remove>
[[nodiscard]] std::expected<void, ServiceError> delete_releasing(const Services& services,
                                                                 domain::ContextType context,
                                                                 std::string_view id, Held held,
                                                                 Remove remove) {
  AttachmentReconciler* reconciler = services.attachments();
  std::vector<std::string> released;
  {
    const auto guard = services.lock_record(context.word(), id);
    if (reconciler != nullptr) released = held();
    TESSEL_TRY_VOID(remove());
  }
  if (reconciler != nullptr) attachments::remove_references(*reconciler, released, context, id);
  return {};
}

}  // namespace tessel::service
