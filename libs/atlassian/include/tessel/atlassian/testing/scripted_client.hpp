// ScriptedClient, an HttpClient for tests that plays one given reply (or one failure text) to every
// request and keeps the requests it was sent, so a test can play any status and body without a
// server and see what would have gone over the wire. Any library's or the application's tests may
// use it.
#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tessel/atlassian/http.hpp"

namespace tessel::atlassian::testing {

class ScriptedClient final : public HttpClient {
 public:
  explicit ScriptedClient(std::expected<HttpReply, std::string> outcome)
      : outcome_(std::move(outcome)) {}
  // Plays a reply with `status` and `body`.
  ScriptedClient(std::uint16_t status, std::string body)
      : ScriptedClient(HttpReply{status, std::move(body)}) {}

  [[nodiscard]] std::expected<HttpReply, std::string> get(
      const HttpRequest& request) const override {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    return outcome_;
  }

  // Returns the requests sent so far, in order.
  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::expected<HttpReply, std::string> outcome_;
  mutable std::mutex mutex_;
  mutable std::vector<HttpRequest> requests_;
};

}  // namespace tessel::atlassian::testing
