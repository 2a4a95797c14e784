// The media type recorded for a file taken from the disk, named by its extension.
#pragma once

#include <string>
#include <string_view>

namespace tessel::service::media_type {

// The media type of a file whose extension is unknown.
inline constexpr std::string_view kDefault = "application/octet-stream";

// Returns the type the system's table gives `extension` (with its leading dot; tried as written,
// then lower-cased), or kDefault.
[[nodiscard]] std::string media_type(std::string_view extension);

}  // namespace tessel::service::media_type
