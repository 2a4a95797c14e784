/*
 * Checks that an extension gives its media type in either case, and that an empty or unknown one
 * gives application/octet-stream.
 */
#include "tessel/service/media_type.hpp"

#include <gtest/gtest.h>

#include "tessel/gocompat/mime.hpp"

namespace tessel::service::media_type {
namespace {

TEST(MediaType, GivesTheTablesTypeOrTheDefault) {
  EXPECT_EQ(media_type(".png"), "image/png");
  EXPECT_EQ(media_type(".PNG"), "image/png");
  EXPECT_EQ(media_type(".pdf"), gocompat::mime::type_by_extension(".pdf").value());
  EXPECT_EQ(media_type(""), "application/octet-stream");
  EXPECT_EQ(media_type(".no-such-extension"), "application/octet-stream");
}

}  // namespace
}  // namespace tessel::service::media_type
