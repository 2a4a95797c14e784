/*
 * Reads, writes and inspects files for tests through the standard streams, std::filesystem and
 * lstat.
 */
#include "tessel/test_support/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessel::test_support {

void write_file(const std::string& path, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // The assertion returns from this function only, so the calling test runs on after the failure.
  ASSERT_TRUE(out.good()) << path;
}

std::string read_file_or_missing(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void make_folder(const std::string& path) { std::filesystem::create_directories(path); }

bool exists(const std::string& path) {
  // lstat doesn't follow links, so a dangling symbolic link still counts as existing.
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

unsigned mode_of(const std::string& path) {
  struct stat status {};
  // No real result can equal this value, because the mask below keeps results within 07777.
  if (::lstat(path.c_str(), &status) != 0) return 0xFFFF;
  return status.st_mode & 07777;
}

}  // namespace tessel::test_support
