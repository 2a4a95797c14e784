// SettingsError, the one error of the settings component. Its display text is the rejection text
// of every settings command and the start-up's warning text, so the texts are exact. No text ever
// holds a value read from the settings file: paths, operation words and causes only, so that no
// token can reach a message.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/json/error.hpp"

namespace tessel::settings {

class SettingsError;

// The operation words of SettingsError::Io, each with the path it names.
inline constexpr std::string_view kReading = "reading";    // the settings file
inline constexpr std::string_view kCreating = "creating";  // the folder to hold it
inline constexpr std::string_view kCreatingTemporaryIn =
    "creating a temporary file in";                          // that folder
inline constexpr std::string_view kWriting = "writing";      // the temporary file
inline constexpr std::string_view kReplacing = "replacing";  // the file being replaced
inline constexpr std::string_view kSyncing = "syncing";      // the folder of the replaced file

// The cases of SettingsError.
struct SettingsErrorCases {
  struct Io {
    std::string_view op;  // one of the operation words above
    std::string path;
    file::OsError source;
    // The store's own description of a failure it found itself; empty for a system error.
    std::string_view own_message;
    bool operator==(const Io&) const = default;
  };
  struct Decode {
    std::string path;  // the settings file
    gocompat::json::Error source;
    bool operator==(const Decode&) const = default;
  };
  struct Encode {
    gocompat::json::Error source;
    bool operator==(const Encode&) const = default;
  };
  struct Invalid {
    std::string message;
    bool operator==(const Invalid&) const = default;
  };
  // The save that should have stored the defaults at start-up failed.
  struct PersistDefaults {
    std::shared_ptr<const SettingsError> inner;
    bool operator==(const PersistDefaults& other) const;
  };
  // A settings file that does not decode could not be copied aside, so it was not replaced.
  struct KeepUndecodable {
    std::shared_ptr<const SettingsError> inner;
    bool operator==(const KeepUndecodable& other) const;
  };
  using Variant = std::variant<Io, Decode, Encode, Invalid, PersistDefaults, KeepUndecodable>;
};

class [[nodiscard]] SettingsError : public base::ErrorOf<SettingsErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  // Returns SettingsError::Io for the operation `op` on `path` (copied).
  static SettingsError io(std::string_view op, std::string_view path, file::OsError source) {
    return SettingsError(Io{op, std::string(path), source, {}});
  }
  static SettingsError decode(std::string_view path, gocompat::json::Error source) {
    return SettingsError(Decode{std::string(path), std::move(source)});
  }
  static SettingsError encode(gocompat::json::Error source) {
    return SettingsError(Encode{std::move(source)});
  }
  static SettingsError invalid(std::string message) {
    return SettingsError(Invalid{std::move(message)});
  }
  static SettingsError persist_defaults(SettingsError inner) {
    return SettingsError(PersistDefaults{std::make_shared<const SettingsError>(std::move(inner))});
  }
  static SettingsError keep_undecodable(SettingsError inner) {
    return SettingsError(KeepUndecodable{std::make_shared<const SettingsError>(std::move(inner))});
  }

  // Returns the text users see: "{op} {path}: {cause}", "{path}: {codec error}",
  // "encoding settings: {}", the message itself, "persisting defaults: {}", or
  // "keeping a copy of the undecodable settings: {}". Paths that are not valid UTF-8 show U+FFFD.
  std::string display() const;
};

inline bool SettingsErrorCases::PersistDefaults::operator==(const PersistDefaults& other) const {
  return *inner == *other.inner;
}
inline bool SettingsErrorCases::KeepUndecodable::operator==(const KeepUndecodable& other) const {
  return *inner == *other.inner;
}

}  // namespace tessel::settings
