// Content that embeds attachments, for the tests of attachment reconciliation.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/domain/node.hpp"
#include "tessel/gocompat/json/any.hpp"

namespace tessel::service::testing {

// Returns a content group's content embedding the attachments `ids`, in that order.
inline domain::AttributeMap embedding(std::initializer_list<std::string_view> ids) {
  using gocompat::json::GoAny;
  GoAny::Array document;
  for (std::string_view id : ids) {
    document.push_back(GoAny::object(
        {{"type", GoAny::string("urn:hd:node:rtt:attachment-embed")},
         {"attrs", GoAny::object({{"attachmentId", GoAny::string(std::string(id))}})}}));
  }
  return {{"nodes", GoAny::array(std::move(document))}};
}

}  // namespace tessel::service::testing
