// The check a link passes before it is handed to the operating system's opener: only web links
// with a host and plain mail links that do no more than fill in a draft leave the application.
#pragma once

#include <expected>
#include <string_view>

#include "tessel/service/error.hpp"

namespace tessel::service::external_link {

// Returns success for a web link ("http" or "https", any letter case) with a host, or for a mail
// link without "#", "%" or "=?" whose query keys are mail fields only ("to", "cc", "bcc",
// "subject", "body", "in-reply-to", any letter case); otherwise the reason and the quoted link.
[[nodiscard]] std::expected<void, ServiceError> check_external_link(std::string_view link);

}  // namespace tessel::service::external_link
