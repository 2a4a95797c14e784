// The one error of the migration steps, the backup writer and the restore. Every failure names the
// path it concerns and shows as "{path}: {cause}", which is what users read inside the runner's
// step message and in the backup and restore commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/json/error.hpp"

namespace tessel::migration {

// The cases of Error.
struct ErrorCases {
  // A file operation failed with the system's error.
  struct Io {
    std::string path;
    file::OsError source;
    bool operator==(const Io&) const = default;
  };
  // The JSON of the file cannot be read.
  struct Decode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Decode&) const = default;
  };
  // A record cannot be turned into JSON for the file.
  struct Encode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Encode&) const = default;
  };
  // The archive cannot be read or trusted, for `reason`.
  struct Archive {
    std::string path;
    std::string reason;
    bool operator==(const Archive&) const = default;
  };
  // The file cannot be used, for `reason`.
  struct Invalid {
    std::string path;
    std::string reason;
    bool operator==(const Invalid&) const = default;
  };
  using Variant = std::variant<Io, Decode, Encode, Archive, Invalid>;
};

class [[nodiscard]] Error : public base::ErrorOf<ErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static Error io(std::string_view path, file::OsError source) {
    return Error(Io{std::string(path), source});
  }
  static Error decode(std::string_view path, gocompat::json::Error source) {
    return Error(Decode{std::string(path), std::move(source)});
  }
  static Error encode(std::string_view path, gocompat::json::Error source) {
    return Error(Encode{std::string(path), std::move(source)});
  }
  static Error archive(std::string_view path, std::string reason) {
    return Error(Archive{std::string(path), std::move(reason)});
  }
  static Error invalid(std::string_view path, std::string reason) {
    return Error(Invalid{std::string(path), std::move(reason)});
  }
  // Returns the error of a failed read of an archive: an invalid argument (which is how the
  // system reports a read it cannot make sense of) is the archive's fault, shown with the system's
  // text; any other system error stays an I/O error.
  static Error reading_archive(std::string_view path, file::OsError source);
  // Returns the error of an archive that ended before a read of it was complete.
  static Error archive_ended(std::string_view path);

  // Returns the path the failure concerns.
  const std::string& path() const;

  // Returns this error noting that the data folder as it stood before a restore began is kept in
  // the archive at `archive_path`: a restore that fails part way leaves the folder part cleared
  // or part written, and this is where the user finds their data.
  Error kept_in(std::string_view archive_path) &&;
  // Returns the archive named by kept_in, if any.
  const std::optional<std::string>& kept_in() const { return kept_in_; }

  // Returns "{path}: {cause}" (the path with U+FFFD for bytes that are not UTF-8), followed by
  // the kept_in note when there is one.
  std::string display() const;

  bool operator==(const Error&) const = default;

 private:
  std::optional<std::string> kept_in_;
};

// Returns the reason of an archive that the central-directory reader refuses: "not a zip archive:
// {reason}".
std::string not_a_zip_reason(std::string_view reason);

}  // namespace tessel::migration
