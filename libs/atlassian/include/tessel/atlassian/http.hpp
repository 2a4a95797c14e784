// The one HTTP exchange a preview makes: an authenticated GET over HTTPS. HttpClient is the seam
// between the preview rules and the network; CurlClient is the real one, and tests put a double
// in its place to play any reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tessel::atlassian {

struct HttpRequest {
  std::string url;
  std::string user;      // Basic authentication's user name
  std::string password;  // and password; both leave the process only in the request's header
  std::string accept;    // the value of the Accept header
};

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends `request` as a GET and returns the reply with its whole body, or the client's own text
  // for a failed exchange (a text that never holds the request's password).
  [[nodiscard]] virtual std::expected<HttpReply, std::string> get(
      const HttpRequest& request) const = 0;
};

struct CurlOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{10'000};  // the whole exchange, body included
  std::size_t max_body_bytes = 8 * 1024 * 1024;
  std::string ca_file;  // certificates to trust in place of the system's; empty for the system's
  // Entries "host:port:connect-host:connect-port" that reach a host elsewhere while its name is
  // still the one verified, for tests against a local server.
  std::vector<std::string> connect_to;
};

// libcurl, one connection per request: https only, the peer's certificate and host name verified,
// redirects never followed (the credentials stay with the site they were entered for), time
// limits for connecting and for the whole exchange, and a bound on the body's size. Nothing is
// written to standard error.
class CurlClient final : public HttpClient {
 public:
  explicit CurlClient(CurlOptions options = {}) : options_(std::move(options)) {}

  [[nodiscard]] std::expected<HttpReply, std::string> get(
      const HttpRequest& request) const override;

 private:
  CurlOptions options_;
};

}  // namespace tessel::atlassian
