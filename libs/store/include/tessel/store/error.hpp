// StoreError, the one error of the file store. Its display text is what a failing command shows,
// so the texts are exact: "not found", "already exists", a refusal's own text, or a path, ": " and
// the cause (the system's error, or the codec's for a record that cannot be read or written).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/domain/refusal.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/json/error.hpp"

namespace tessel::store {

// The cases of StoreError.
struct StoreErrorCases {
  struct NotFound {
    bool operator==(const NotFound&) const = default;
  };
  struct AlreadyExists {
    bool operator==(const AlreadyExists&) const = default;
  };
  struct Refused {
    domain::Refusal refusal;
    bool operator==(const Refused&) const = default;
  };
  struct Io {
    std::string path;
    file::OsError source;
    bool operator==(const Io&) const = default;
  };
  struct Decode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Decode&) const = default;
  };
  struct Encode {
    std::string path;
    gocompat::json::Error source;
    bool operator==(const Encode&) const = default;
  };
  using Variant = std::variant<NotFound, AlreadyExists, Refused, Io, Decode, Encode>;
};

class [[nodiscard]] StoreError : public base::ErrorOf<StoreErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static StoreError not_found() { return StoreError(NotFound{}); }
  static StoreError already_exists() { return StoreError(AlreadyExists{}); }
  static StoreError refused(domain::Refusal refusal) {
    return StoreError(Refused{std::move(refusal)});
  }
  // Returns StoreError::Io for `path` (copied) and the system's error.
  static StoreError io(std::string_view path, file::OsError source) {
    return StoreError(Io{std::string(path), source});
  }
  static StoreError decode(std::string_view path, gocompat::json::Error source) {
    return StoreError(Decode{std::string(path), std::move(source)});
  }
  static StoreError encode(std::string_view path, gocompat::json::Error source) {
    return StoreError(Encode{std::string(path), std::move(source)});
  }

  // A failed file operation becomes StoreError::Io with the same path and error.
  // NOLINTNEXTLINE(google-explicit-constructor): the conversion is the point
  StoreError(file::FileError error) : ErrorOf(Io{std::move(error.path), error.source}) {}

  // Returns the text users see (see the header comment); a path that is not valid UTF-8 shows
  // U+FFFD in place of each ill-formed sequence.
  [[nodiscard]] std::string display() const;
};

// Returns `path` as valid UTF-8, each maximal ill-formed sequence replaced by one U+FFFD.
[[nodiscard]] std::string display_path(std::string_view path);

}  // namespace tessel::store
