/*
 * Lists the entry names of a zip archive from its central directory, without unpacking an entry.
 * entry_names opens the file and hands it to entry_names_of, which has find_directory locate the
 * directory, reads it whole and steps through its headers. Each read goes through read_at, which
 * holds the range against the file's size first, so offsets and lengths taken from the archive are
 * checked before use.
 */
#include "tessel/migration/archive.hpp"

#include <algorithm>
#include <cerrno>
#include <span>

#include "tessel/base/expected.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::migration::archive {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kHeaderSignature = 0x02014B50;

constexpr std::uint64_t kEndSize = 22;
// The end record may be followed by a comment with a 16-bit length, so it starts within the last
// 22 + 65535 = 65557 bytes.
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
  // Takes the highest byte first and shifts it up: the bytes 50 4B read with width 2 give 0x4B50.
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
  // The overflow test has to come first, because a sum that wrapped round would be small and pass
  // the limit.
  return a > UINT64_MAX - b || a + b > limit;
}

struct Directory {
  std::uint64_t entries;
  std::uint64_t size;
  std::uint64_t offset;
};

// Finds the end record in the file's tail and the directory it points at, following the zip64
// locator where a 32-bit field is saturated.
std::expected<Directory, Error> find_directory(file::ReadableFile& file, std::string_view path) {
  const std::uint64_t length = file.size();
  const std::uint64_t tail_length = std::min(length, kLongestTail);
  TESSEL_TRY(const std::string tail, read_at(file, path, length - tail_length, tail_length));
  // Also keeps the unsigned subtraction in the loop below from wrapping.
  if (tail.size() < kEndSize) return std::unexpected(not_a_zip(path, kNoEnd));
  std::optional<std::size_t> found;
  // Searches backwards; `after` is the number of bytes behind the candidate. The record's comment
  // length must equal it, so a signature that merely occurs inside the comment is passed over.
  // Without a comment the first turn, at 22 bytes before the end, matches.
  for (std::size_t after = 0; after <= tail.size() - kEndSize; ++after) {
    const std::size_t at = tail.size() - kEndSize - after;
    if (u32(tail, at) == kEndSignature && u16(tail, at + 20) == after) {
      found = at;
      break;
    }
  }
  if (!found) return std::unexpected(not_a_zip(path, kNoEnd));
  Directory directory{u16(tail, *found + 10), u32(tail, *found + 12), u32(tail, *found + 16)};
  // Turns the place in the tail into one in the file: for 100000 bytes the tail starts at 34443,
  // and a record found at 65535 lies at 99978.
  const std::uint64_t end_position = length - tail_length + *found;
  const bool saturated =
      directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF;
  if (end_position < kLocatorSize || !saturated) return directory;
  TESSEL_TRY(const std::string locator,
             read_at(file, path, end_position - kLocatorSize, kLocatorSize));
  // A saturated field can also be a true value, such as exactly 65535 entries, so without a
  // locator the plain record stands.
  if (u32(locator, 0) != kZip64LocatorSignature) return directory;
  TESSEL_TRY(const std::string record, read_at(file, path, u64(locator, 8), kZip64EndSize));
  if (u32(record, 0) != kZip64EndSignature) return std::unexpected(not_a_zip(path, kNoZip64End));
  return Directory{u64(record, 32), u64(record, 40), u64(record, 48)};
}

}  // namespace

Error not_a_zip(std::string_view path, std::string_view reason) {
  return Error::archive(path, not_a_zip_reason(reason));
}

std::expected<std::string, Error> read_at(file::ReadableFile& file, std::string_view path,
                                          std::uint64_t offset, std::uint64_t length) {
  // Comes before the buffer is allocated, as the length may be a number read from the archive.
  if (runs_past(offset, length, file.size())) return std::unexpected(not_a_zip(path, kPastEnd));
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto got =
        file.read_at(offset + done, std::span<char>(bytes.data() + done, bytes.size() - done));
    if (!got) return std::unexpected(Error::reading_archive(path, got.error()));
    // No bytes although the size promised more: the file shrank meanwhile, and without this exit
    // the loop would never end.
    if (*got == 0) return std::unexpected(Error::archive_ended(path));
    done += *got;
  }
  return bytes;
}

std::expected<std::vector<std::string>, Error> entry_names_of(file::ReadableFile& file,
                                                              std::string_view path) {
  TESSEL_TRY(const Directory directory, find_directory(file, path));
  TESSEL_TRY(const std::string bytes, read_at(file, path, directory.offset, directory.size));
  std::vector<std::string> names;
  std::uint64_t at = 0;
  for (std::uint64_t entry = 0; entry < directory.entries; ++entry) {
    // The length test must stay on the left, since u32 itself checks no bounds.
    if (runs_past(at, kHeaderSize, bytes.size()) || u32(bytes, at) != kHeaderSignature) {
      return std::unexpected(not_a_zip(path, kBrokenHeader));
    }
    const std::uint64_t name_length = u16(bytes, at + 28);
    if (runs_past(at + kHeaderSize, name_length, bytes.size())) {
      return std::unexpected(not_a_zip(path, kNameTooLong));
    }
    names.emplace_back(bytes.substr(at + kHeaderSize, name_length));
    // The next header follows the name, the extra field and the comment. With a name of 8 bytes
    // and neither of the others, it starts 46 + 8 = 54 bytes further on. A step past the directory
    // is caught when the next header is read.
    at += kHeaderSize + name_length + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return names;
}

std::expected<std::unique_ptr<file::ReadableFile>, Error> open_file(file::FileSystem& file_system,
                                                                    std::string_view path) {
  // Links are followed on the way to the folder; the last name is then opened inside it. Both
  // failures carry the full path of the archive.
  auto folder = file_system.open_folder(file::parent_folder(path), file::Links::kFollow);
  if (!folder) return std::unexpected(Error::io(path, folder.error()));
  auto opened = (*folder)->open_file(gocompat::filepath::base(path));
  if (!opened) return std::unexpected(Error::io(path, opened.error()));
  return std::move(*opened);
}

std::expected<std::vector<std::string>, Error> entry_names(file::FileSystem& file_system,
                                                           std::string_view path) {
  TESSEL_TRY(const auto file, open_file(file_system, path));
  return entry_names_of(*file, path);
}

}  // namespace tessel::migration::archive
