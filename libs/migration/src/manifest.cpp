/*
 * Builds and reads the manifest of a backup archive, and turns failures of the zip library into
 * migration errors. To read one, inspect lists the entry names from the file itself, open_archive
 * opens the same file with the zip library and compares the two listings, and manifest_of then
 * decodes the manifest entry. The version and creation time are looked up separately, and a
 * missing member or one of the wrong kind gives none rather than an error.
 */
#include <cerrno>
#include <cmath>
#include <limits>

#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/migration/archive.hpp"
#include "tessel/migration/backup.hpp"

namespace tessel::migration::backup {

using gocompat::json::GoAny;

Manifest manifest(const time::GoTime& created_at, std::int64_t data_version) {
  Manifest members;
  members.emplace("createdAt", GoAny::string(created_at.format_rfc3339()));
  // The number is stored as a double, which holds whole numbers exactly up to 2^53; a larger
  // version may be rounded.
  members.emplace("dataVersion", GoAny::number(static_cast<double>(data_version)));
  return members;
}

// Drops any fraction and clamps what does not fit: 3.9 gives 3, -3.9 gives -3 and 1e300 gives the
// largest int64.
std::optional<std::int64_t> manifest_version(const Manifest& manifest) {
  const auto found = manifest.find("dataVersion");
  if (found == manifest.end()) return std::nullopt;
  const std::optional<double> number = found->second.as_number();
  if (!number) return std::nullopt;
  // NaN fails both range checks below and would reach the cast, where converting it is undefined.
  if (std::isnan(*number)) return 0;
  // 2^63 is exactly representable; every double below it and at or above -2^63 converts safely.
  constexpr double kLimit = 9223372036854775808.0;
  // The two bounds differ on purpose: 2^63 is one more than the largest int64 and must be clamped,
  // while -2^63 is exactly the smallest and may be cast.
  if (*number >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (*number < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(*number));
}

std::optional<std::string> manifest_created_at(const Manifest& manifest) {
  const auto found = manifest.find("createdAt");
  if (found == manifest.end()) return std::nullopt;
  const std::optional<std::string_view> text = found->second.as_string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The visitor is compiled once for each kind of failure, and the last branch takes whichever kinds
// the earlier ones do not name.
Error unreadable(std::string_view path, const zip::Failure& failure) {
  return std::visit(
      [&](const auto& cause) -> Error {
        using Case = std::decay_t<decltype(cause)>;
        if constexpr (std::is_same_v<Case, file::OsError>) {
          return Error::reading_archive(path, cause);
        } else if constexpr (std::is_same_v<Case, zip::Failure::Ended>) {
          return Error::archive_ended(path);
        } else if constexpr (std::is_same_v<Case, zip::Failure::NotFound>) {
          return Error::archive(path, "specified file not found in archive");
        } else if constexpr (std::is_same_v<Case, zip::Failure::Other>) {
          return Error::archive(path, cause.description);
        } else {
          return Error::archive(path, "reading an entry was stopped");
        }
      },
      failure.value);
}

// An operating system error keeps its cause as Error::io; other failures become Error::invalid,
// with the library's description where there is one.
Error write_failed(std::string_view path, const zip::Failure& failure) {
  if (const auto* os = std::get_if<file::OsError>(&failure.value)) return Error::io(path, *os);
  if (const auto* other = std::get_if<zip::Failure::Other>(&failure.value)) {
    return Error::invalid(path, other->description);
  }
  return Error::invalid(path, "the archive could not be written");
}

std::expected<OpenedArchive, Error> open_archive(std::unique_ptr<file::ReadableFile> file,
                                                 std::string_view path,
                                                 const std::vector<std::string>& expected) {
  auto reader = zip::Reader::open(*file);
  if (!reader) return std::unexpected(unreadable(path, reader.error()));
  // Moving the unique_ptr does not move the file object, so its address is the same as when the
  // reader was opened on it.
  OpenedArchive archive{std::move(file), std::move(*reader)};
  // Comparing the counts first keeps the index within both lists. Names are then compared by
  // position, so the same names in another order are refused too.
  bool agree = archive.reader.size() == expected.size();
  for (std::size_t index = 0; agree && index < expected.size(); ++index) {
    auto name = archive.reader.name(index);
    if (!name) return std::unexpected(unreadable(path, name.error()));
    agree = *name == expected[index];
  }
  if (!agree) {
    return std::unexpected(
        Error::archive(path, "the zip reader lists other entries than the central directory"));
  }
  return archive;
}

std::expected<std::optional<Manifest>, Error> manifest_of(OpenedArchive& archive,
                                                          std::string_view path) {
  const std::optional<std::size_t> index = archive.reader.find(kManifestName);
  if (!index) return std::optional<Manifest>();
  // The recorded size is checked before any content is gathered in memory; exactly 1 MiB is still
  // accepted.
  if (archive.reader.recorded_size(*index) > kManifestSizeLimit) {
    return std::unexpected(Error::archive(path, "its manifest is larger than 1 MiB"));
  }
  std::string bytes;
  auto read = archive.reader.read(*index, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  if (!read) {
    // An entry the library reports as not found counts as no manifest, the same as when find gives
    // no index.
    if (std::holds_alternative<zip::Failure::NotFound>(read.error().value)) {
      return std::optional<Manifest>();
    }
    return std::unexpected(unreadable(path, read.error()));
  }
  // Decoding into an optional lets JSON null come out as none instead of as a decoding error.
  auto decoded = gocompat::json::from_slice<std::optional<Manifest>>(bytes);
  if (!decoded) return std::unexpected(Error::decode(path, std::move(decoded).error()));
  return std::move(*decoded);
}

std::expected<Inspected, Error> inspect(file::FileSystem& file_system,
                                        std::string_view archive_path) {
  TESSEL_TRY(auto file, archive::open_file(file_system, archive_path));
  Inspected inspected;
  // The names must be read before the next step, which gives the file away to open_archive.
  TESSEL_TRY(inspected.names, archive::entry_names_of(*file, archive_path));
  TESSEL_TRY(OpenedArchive opened, open_archive(std::move(file), archive_path, inspected.names));
  TESSEL_TRY(inspected.manifest, manifest_of(opened, archive_path));
  return inspected;
}

// Runs the whole of inspect, so an archive whose two listings disagree gives an error even if its
// manifest could be read.
std::expected<std::optional<Manifest>, Error> read_manifest(file::FileSystem& file_system,
                                                            std::string_view archive_path) {
  TESSEL_TRY(Inspected inspected, inspect(file_system, archive_path));
  return std::move(inspected.manifest);
}

}  // namespace tessel::migration::backup
