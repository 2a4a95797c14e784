// The checks a link passes before it is handed to the operating system's opener: only web links
// with a host and plain mail links that do no more than fill in a draft leave the application, and
// a web address opened from the settings has a scheme that runs nothing and no character that a
// shell or a reader could take for something else.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/service/error.hpp"

namespace tessel::service::external_link {

// Returns success for a web link ("http" or "https", any letter case) with a host, or for a mail
// link without "#", "%" or "=?" whose query keys are mail fields only ("to", "cc", "bcc",
// "subject", "body", "in-reply-to", any letter case); otherwise the reason and the quoted link.
[[nodiscard]] std::expected<void, ServiceError> check_external_link(std::string_view link);

// Returns the canonical text of `address` (the parsed address written back) when it parses, has a
// scheme other than ftp, data, file and javascript, has a host when it is a web address, and holds
// no control character, shell metacharacter or invisible character; otherwise the reason.
[[nodiscard]] std::expected<std::string, ServiceError> check_web_address(std::string_view address);

}  // namespace tessel::service::external_link
