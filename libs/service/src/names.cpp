/*
 * Trims the white space around a name and refuses one with nothing left, using the caller's
 * message; the trimmed copy is returned.
 */
#include "tessel/service/names.hpp"

#include "tessel/service/trim.hpp"

namespace tessel::service {

std::expected<std::string, ServiceError> required_name(std::string_view name,
                                                       std::string_view refusal) {
  const std::string_view trimmed = trim_white_space(name);
  if (trimmed.empty()) return std::unexpected(ServiceError::invalid(std::string(refusal)));
  return std::string(trimmed);
}

}  // namespace tessel::service
