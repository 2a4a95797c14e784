// Inline data URLs: a file's bytes as "data:{media type};base64,{Base64 of the bytes}".
#pragma once

#include <string>
#include <string_view>

namespace tessel::gocompat::data_url {

// Returns "data:" + media_type + ";base64," + the standard, padded Base64 form of `data`.
[[nodiscard]] std::string data_url(std::string_view media_type, std::string_view data);

// Returns the standard Base64 form of `data`, padded with "=".
[[nodiscard]] std::string base64(std::string_view data);

}  // namespace tessel::gocompat::data_url
