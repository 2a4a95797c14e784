// The content digest that identifies equal attachment bytes within a project.
#pragma once

#include <string>
#include <string_view>

namespace tessel::attachments {

// Returns the SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string sha256_hex(std::string_view bytes);

}  // namespace tessel::attachments
