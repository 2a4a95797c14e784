// Names, titles and texts typed by the user are trimmed before the services test and store them:
// the Unicode White_Space characters are removed at both ends, and nothing inside changes.
#pragma once

#include <string>
#include <string_view>

namespace tessel::service {

// Returns `text` without its leading and trailing Unicode White_Space characters.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// Returns whether `code_point` has the Unicode White_Space property.
[[nodiscard]] bool is_white_space(char32_t code_point);

}  // namespace tessel::service
