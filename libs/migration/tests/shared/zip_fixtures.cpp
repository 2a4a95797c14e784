/*
 * Builds archives with the zip library's writer, damages them by replacing bytes in the finished
 * file, and reads them back either by looking for header signatures or through the unzip command
 * run in a shell. The damaged archive is an ordinary one that is patched afterwards. A failed
 * assertion in the void helpers returns from that helper alone, so its caller carries on.
 */
#include "shared/zip_fixtures.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>

#include "support/temp_folder.hpp"
#include "zip_file.hpp"

namespace tessel::migration::testing {

void write_zip(const std::string& path, const Entries& entries) {
  auto file = file::posix_file_system().create_file(path, file::Existing::kTruncate, 0600);
  ASSERT_TRUE(file.has_value()) << path;
  auto writer = zip::Writer::start(**file);
  ASSERT_TRUE(writer.has_value());
  for (const auto& [name, content] : entries) {
    ASSERT_TRUE(writer->begin_entry(name).has_value()) << name;
    ASSERT_TRUE(writer->write(content).has_value()) << name;
  }
  ASSERT_TRUE(writer->finish().has_value());
  ASSERT_TRUE((*file)->close().has_value());
}

void write_zip_with_bad_checksum(const std::string& path, const Entries& entries,
                                 std::string_view damaged) {
  write_zip(path, entries);
  // Zip stores the checksum low byte first, so 0x11223344 is searched for as 44 33 22 11. The XOR
  // alters each of the four bytes.
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(damaged.data()), static_cast<uInt>(damaged.size()));
  std::string from(4, '\0');
  std::string to(4, '\0');
  for (int i = 0; i < 4; ++i) {
    from[i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    to[i] = static_cast<char>(((crc ^ 0x5A5A5A5A) >> (8 * i)) & 0xFF);
  }
  // Exactly two hits are required, so no other entry may share the damaged content.
  ASSERT_EQ(patch_file(path, from, to), 2);
}

int patch_file(const std::string& path, std::string_view from, std::string_view to) {
  std::string bytes = store::testing::read_file_or_missing(path);
  int count = 0;
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // matched again.
  for (std::size_t at = bytes.find(from); at != std::string::npos;
       at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  store::testing::write_file(path, bytes);
  return count;
}

namespace {

// `status` receives what pclose returns, where zero means the command succeeded, or -1 when the
// pipe could not be opened.
std::string run(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  std::array<char, 4096> buffer{};
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  *status = ::pclose(pipe);
  return output;
}

// The path in single quotes for the shell; test paths hold no single quote.
std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// Low byte first: 34 12 reads as 0x1234. The casts keep bytes from 0x80 up from turning negative.
unsigned u16_at(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

int unzip_test(const std::string& path, std::string* output) {
  int status = 0;
  const std::string text = run("unzip -tqq " + shell_quoted(path) + " 2>&1", &status);
  if (output != nullptr) *output += text;
  return status;
}

std::string unzip_entry(const std::string& path, const std::string& name) {
  int status = 0;
  return run("unzip -p " + shell_quoted(path) + " " + shell_quoted(name), &status);
}

std::vector<DirectoryEntry> directory_of(const std::string& path) {
  const std::string bytes = store::testing::read_file_or_missing(path);
  std::vector<DirectoryEntry> entries;
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    // Offsets count from the signature; the name follows the 46 bytes of fixed fields.
    const unsigned name_length = u16_at(bytes, at + 28);
    entries.push_back(DirectoryEntry{bytes.substr(at + 46, name_length), u16_at(bytes, at + 14),
                                     u16_at(bytes, at + 12)});
  }
  return entries;
}

}  // namespace tessel::migration::testing
