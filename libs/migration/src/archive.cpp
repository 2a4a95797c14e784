#include "tessel/migration/archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tessel/base/expected.hpp"
#include "tessel/file/descriptor.hpp"

namespace tessel::migration::archive {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kHeaderSignature = 0x02014B50;

constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kLongestTail = kEndSize + 0xFFFF;
constexpr std::uint64_t kLocatorSize = 20;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kHeaderSize = 46;

constexpr std::string_view kNoEnd = "no end of central directory";
constexpr std::string_view kNoZip64End = "no zip64 end record";
constexpr std::string_view kBrokenHeader = "a broken central directory entry";
constexpr std::string_view kNameTooLong = "a name runs past the directory";
constexpr std::string_view kPastEnd = "a record runs past its end";

// Little-endian reads from a buffer the caller has checked to be long enough.
std::uint64_t little_endian(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}
std::uint16_t u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(little_endian(bytes, at, 2));
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(little_endian(bytes, at, 4));
}
std::uint64_t u64(std::string_view bytes, std::size_t at) { return little_endian(bytes, at, 8); }

// Returns whether `a` + `b` overflows or passes `limit`.
bool runs_past(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  return a > UINT64_MAX - b || a + b > limit;
}

struct Directory {
  std::uint64_t entries;
  std::uint64_t size;
  std::uint64_t offset;
};

// Finds the end record in the file's tail and the directory it points at, following the zip64
// locator where a 32-bit field is saturated.
std::expected<Directory, Error> find_directory(int fd, std::string_view path,
                                               std::uint64_t length) {
  const std::uint64_t tail_length = std::min(length, kLongestTail);
  TESSEL_TRY(const std::string tail, read_at(fd, path, length, length - tail_length, tail_length));
  if (tail.size() < kEndSize) return std::unexpected(not_a_zip(path, kNoEnd));
  std::optional<std::size_t> found;
  for (std::size_t after = 0; after <= tail.size() - kEndSize; ++after) {
    const std::size_t at = tail.size() - kEndSize - after;
    if (u32(tail, at) == kEndSignature && u16(tail, at + 20) == after) {
      found = at;
      break;
    }
  }
  if (!found) return std::unexpected(not_a_zip(path, kNoEnd));
  Directory directory{u16(tail, *found + 10), u32(tail, *found + 12), u32(tail, *found + 16)};
  const std::uint64_t end_position = length - tail_length + *found;
  const bool saturated =
      directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF;
  if (end_position < kLocatorSize || !saturated) return directory;
  TESSEL_TRY(const std::string locator,
             read_at(fd, path, length, end_position - kLocatorSize, kLocatorSize));
  if (u32(locator, 0) != kZip64LocatorSignature) return directory;
  TESSEL_TRY(const std::string record, read_at(fd, path, length, u64(locator, 8), kZip64EndSize));
  if (u32(record, 0) != kZip64EndSignature) return std::unexpected(not_a_zip(path, kNoZip64End));
  return Directory{u64(record, 32), u64(record, 40), u64(record, 48)};
}

}  // namespace

Error not_a_zip(std::string_view path, std::string_view reason) {
  return Error::archive(path, not_a_zip_reason(reason));
}

std::expected<std::string, Error> read_at(int fd, std::string_view path, std::uint64_t file_length,
                                          std::uint64_t offset, std::uint64_t length) {
  if (runs_past(offset, length, file_length)) return std::unexpected(not_a_zip(path, kPastEnd));
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::reading_archive(path, file::OsError::last()));
    }
    if (got == 0) return std::unexpected(Error::archive_ended(path));
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::expected<std::vector<std::string>, Error> entry_names_of(int fd, std::string_view path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::unexpected(Error::io(path, file::OsError::last()));
  const auto length = static_cast<std::uint64_t>(status.st_size);
  TESSEL_TRY(const Directory directory, find_directory(fd, path, length));
  TESSEL_TRY(const std::string bytes, read_at(fd, path, length, directory.offset, directory.size));
  std::vector<std::string> names;
  std::uint64_t at = 0;
  for (std::uint64_t entry = 0; entry < directory.entries; ++entry) {
    if (runs_past(at, kHeaderSize, bytes.size()) || u32(bytes, at) != kHeaderSignature) {
      return std::unexpected(not_a_zip(path, kBrokenHeader));
    }
    const std::uint64_t name_length = u16(bytes, at + 28);
    if (runs_past(at + kHeaderSize, name_length, bytes.size())) {
      return std::unexpected(not_a_zip(path, kNameTooLong));
    }
    names.emplace_back(bytes.substr(at + kHeaderSize, name_length));
    at += kHeaderSize + name_length + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return names;
}

std::expected<std::vector<std::string>, Error> entry_names(std::string_view path) {
  const std::string c_path(path);
  if (c_path.find('\0') != std::string::npos) {
    return std::unexpected(Error::io(path, file::OsError::from_code(EINVAL)));
  }
  const file::Descriptor file(::open(c_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(Error::io(path, file::OsError::last()));
  return entry_names_of(file.get(), path);
}

}  // namespace tessel::migration::archive
