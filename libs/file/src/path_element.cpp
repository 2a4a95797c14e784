/*
 * Accepts one path element without NUL; refusing a leading dot also excludes "." and "..".
 */
#include "tessel/file/path_element.hpp"

#include "tessel/gocompat/filepath.hpp"

namespace tessel::file {

bool is_safe_element(std::string_view name) {
  return !name.starts_with('.') && gocompat::PathRule::Unix.one_segment(name) &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace tessel::file
