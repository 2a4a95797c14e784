// An HTTPS server on 127.0.0.1 for one test process: a throw-away certificate authority and a
// certificate for acme.atlassian.net made with the openssl tool, and data/tls_server.py serving
// with them. Clients reach it through CurlOptions::connect_to and trust it through ca_file().
#pragma once

#include <sys/types.h>

#include <string>

#include "tessel/test_support/temp_folder.hpp"

namespace tessel::atlassian::testing {

class LocalTlsServer {
 public:
  LocalTlsServer();
  LocalTlsServer(const LocalTlsServer&) = delete;
  LocalTlsServer& operator=(const LocalTlsServer&) = delete;
  ~LocalTlsServer();

  // Returns whether the server is up; a failure has been reported to the test already.
  bool running() const { return port_ != 0; }
  std::string ca_file() const { return folder_ / "ca.pem"; }
  // Returns the connect_to entry that takes `host` on port 443 to this server.
  std::string route(std::string_view host) const;

 private:
  test_support::TempFolder folder_;
  pid_t server_ = 0;
  int port_ = 0;
};

}  // namespace tessel::atlassian::testing
