// Media types by file name extension, as the earlier generation found them: a fixed built-in
// table extended from the system's shared MIME glob file or, when there is none, from the
// Apache-style mime.types files. The process-wide table is read once, at its first use.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessel::gocompat::mime {

// The glob files the process-wide table tries, in order; only the first readable one is used.
inline constexpr std::array<std::string_view, 2> kSystemGlobFiles = {"/usr/local/share/mime/globs2",
                                                                     "/usr/share/mime/globs2"};

// The mime.types files the process-wide table reads when no glob file can be read.
inline constexpr std::array<std::string_view, 4> kSystemMimeTypesFiles = {
    "/etc/mime.types", "/etc/apache2/mime.types", "/etc/apache/mime.types",
    "/etc/httpd/conf/mime.types"};

// Extensions (with their leading ".") mapped to media types, once as registered and once
// lower-cased. A value type; a built table may be read from many threads at once.
class MimeTable {
 public:
  // Returns the built-in table extended from the first readable file of `glob_files` or, when
  // none can be read, from every readable file of `mime_types_files`. Unreadable files and
  // malformed lines are skipped.
  [[nodiscard]] static MimeTable load(std::span<const std::filesystem::path> glob_files,
                                      std::span<const std::filesystem::path> mime_types_files);

  // Registers `media_type` for `extension`; a media type that is not a bare type/subtype pair of
  // tokens leaves the table unchanged. Text types are lower-cased and given "; charset=utf-8".
  void set(std::string_view extension, std::string_view media_type);

  // Returns the media type registered for `extension` exactly, else for its lower-case form.
  [[nodiscard]] std::optional<std::string> lookup(std::string_view extension) const;

 private:
  MimeTable();

  std::map<std::string, std::string, std::less<>> exact_;
  std::map<std::string, std::string, std::less<>> lower_;
};

// Returns the media type of `extension` in the process-wide table, built from the system files
// on the first call.
[[nodiscard]] std::optional<std::string> type_by_extension(std::string_view extension);

}  // namespace tessel::gocompat::mime
