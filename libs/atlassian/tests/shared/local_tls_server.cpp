#include "shared/local_tls_server.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace tessel::atlassian::testing {
namespace {

// Starts `arguments` with standard output on `output` (or, with standard error, on the null device
// when -1); returns the
// child or 0.
pid_t start(std::vector<std::string> arguments, int output = -1) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = 0;
  const int result = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    ADD_FAILURE() << "cannot start " << arguments[0] << ": " << std::strerror(result);
    return 0;
  }
  return child;
}

bool run(std::vector<std::string> arguments) {
  const std::string shown = arguments[0] + " " + arguments[1];
  const pid_t child = start(std::move(arguments));
  int status = 0;
  if (child == 0 || waitpid(child, &status, 0) != child) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << shown << " failed with wait status " << status;
    return false;
  }
  return true;
}

}  // namespace

LocalTlsServer::LocalTlsServer() {
  const auto in = [&](const char* name) { return folder_ / name; };
  std::ofstream(in("server.ext")) << "subjectAltName = DNS:acme.atlassian.net\n"
                                     "basicConstraints = critical, CA:FALSE\n"
                                     "extendedKeyUsage = serverAuth\n";
  const std::vector<std::string> new_key = {"-newkey", "ec", "-pkeyopt",
                                            "ec_paramgen_curve:prime256v1", "-nodes"};
  std::vector<std::string> make_ca = {
      "openssl", "req",        "-x509", "-days",     "1", "-subj", "/CN=Tessel test authority",
      "-keyout", in("ca.key"), "-out",  in("ca.pem")};
  make_ca.insert(make_ca.end(), new_key.begin(), new_key.end());
  std::vector<std::string> make_request = {
      "openssl",        "req",  "-subj",         "/CN=acme.atlassian.net", "-keyout",
      in("server.key"), "-out", in("server.csr")};
  make_request.insert(make_request.end(), new_key.begin(), new_key.end());
  const std::vector<std::string> sign = {"openssl",
                                         "x509",
                                         "-req",
                                         "-days",
                                         "1",
                                         "-in",
                                         in("server.csr"),
                                         "-CA",
                                         in("ca.pem"),
                                         "-CAkey",
                                         in("ca.key"),
                                         "-CAcreateserial",
                                         "-extfile",
                                         in("server.ext"),
                                         "-out",
                                         in("server.pem")};
  if (!run(make_ca) || !run(make_request) || !run(sign)) return;

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make a pipe";
    return;
  }
  server_ =
      start({"python3", TESSEL_TEST_DATA_DIR "/tls_server.py", in("server.pem"), in("server.key")},
            pipe_ends[1]);
  close(pipe_ends[1]);
  FILE* output = fdopen(pipe_ends[0], "r");
  int port = 0;
  if (output == nullptr || std::fscanf(output, "%d", &port) != 1 || port <= 0) {
    ADD_FAILURE() << "the test server did not tell its port";
  } else {
    port_ = port;
  }
  if (output != nullptr) std::fclose(output);
}

LocalTlsServer::~LocalTlsServer() {
  if (server_ != 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::string LocalTlsServer::route(std::string_view host) const {
  return std::string(host) + ":443:127.0.0.1:" + std::to_string(port_);
}

}  // namespace tessel::atlassian::testing
