/*
 * Looks up the media type of a file extension, with kDefault for one that is not known.
 */
#include "tessel/service/media_type.hpp"

#include "tessel/gocompat/mime.hpp"

namespace tessel::service::media_type {

std::string media_type(std::string_view extension) {
  return gocompat::mime::type_by_extension(extension).value_or(std::string(kDefault));
}

}  // namespace tessel::service::media_type
