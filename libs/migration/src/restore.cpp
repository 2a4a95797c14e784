#include "tessel/migration/restore.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "data_folder.hpp"
#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/migration/archive.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

using gocompat::PathRule;

constexpr PathRule kRule = PathRule::Unix;

// Returns the name, read as UTF-8 with U+FFFD for ill-formed bytes, in double quotes with
// backslash escapes for quotes, backslashes, \t \r \n \0, and \u{hex} for any other character
// that is not printable or that extends the character before it.
std::string quoted_name(std::string_view raw) {
  const std::string text = store::display_path(raw);
  std::string out = "\"";
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto [code, length, valid] = base::utf8::decode(rest);
    rest.remove_prefix(length);
    switch (code) {
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_GRAPHEME_EXTEND) ||
        !gocompat::is_printable(code)) {
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code));
    } else {
      base::utf8::append(out, code);
    }
  }
  out += '"';
  return out;
}

Error refused(std::string_view archive_path, std::string_view name, std::string_view reason) {
  return Error::archive(archive_path,
                        fmt::format("cannot restore the entry {}: {}", quoted_name(name), reason));
}

std::vector<std::string_view> parts_of(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(name.substr(start));
      return parts;
    }
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
}

// Returns the reason `name` may not be restored, or none.
std::optional<std::string_view> refusal_of(
    const Context& context, std::string_view name,
    const std::unordered_map<std::string, std::string>& keys) {
  if (name.find('\0') != std::string_view::npos) return "its name holds a NUL";
  const std::vector<std::string_view> parts = parts_of(name);
  for (const std::string_view part : parts) {
    if (part.empty()) return "it is absolute, a folder, or has an empty part";
  }
  for (const std::string_view part : parts) {
    if (part == "." || part == "..") return "it has a . or .. part";
  }
  for (const std::string_view part : parts) {
    if (base::utf8::is_valid(part) && !kRule.allows_name(part)) {
      return "a name in it is not allowed here";
    }
  }
  if (name == kKeptFolder) return "it would replace the folder a restore keeps";
  if (kRule.name_key(parts.front()) == kRule.name_key(kKeptFolder)) {
    return "it would reach the folder a restore keeps";
  }
  std::size_t prefix_length = 0;
  for (std::size_t j = 0; j + 1 < parts.size(); ++j) {
    prefix_length += parts[j].size() + (j == 0 ? 0 : 1);
    const std::string_view prefix = name.substr(0, prefix_length);
    if (context.is_settings_file(prefix)) return "it would put a folder where the settings file is";
    if (keys.contains(kRule.name_key(prefix)))
      return "it is a file and also a folder of another entry";
  }
  return std::nullopt;
}

// Returns the total that the archive's entries record as their uncompressed sizes.
std::uint64_t unpacked_size(const zip::Reader& reader) {
  std::uint64_t total = 0;
  for (std::size_t index = 0; index < reader.size(); ++index) {
    const std::uint64_t size = reader.recorded_size(index);
    total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
  }
  return total;
}

// Writes the content of entry `index` into `file`; a failed write gives Error::Io on `target`.
std::expected<void, Error> copy_entry(zip::Reader& reader, std::size_t index, int file,
                                      std::string_view archive_path, std::string_view target) {
  std::optional<file::OsError> write_error;
  auto read = reader.read(index, [&](std::string_view piece) {
    while (!piece.empty()) {
      const ssize_t put = ::write(file, piece.data(), piece.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        write_error = file::OsError::last();
        return false;
      }
      piece.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  });
  if (write_error) return std::unexpected(Error::io(target, *write_error));
  if (!read) return std::unexpected(unreadable(archive_path, read.error()));
  return {};
}

// Clears the data folder and writes every entry but the manifest and the settings file.
std::expected<void, Error> replace_content(const Context& context, OpenedArchive& archive,
                                           std::string_view archive_path) {
  TESSEL_TRY_VOID(clear_data_folder(context));
  FolderWriter writer(*context.file_system, context.data_dir);
  for (std::size_t index = 0; index < archive.reader.size(); ++index) {
    auto name = archive.reader.name(index);
    if (!name) return std::unexpected(unreadable(archive_path, name.error()));
    if (*name == kManifestName || context.is_settings_file(*name)) continue;
    const std::vector<std::string_view> parts = parts_of(*name);
    TESSEL_TRY(const file::Descriptor file, writer.create_file(parts, *name));
    TESSEL_TRY_VOID(copy_entry(archive.reader, index, file.get(), archive_path,
                               store::fs::append_name(context.data_dir, *name)));
  }
  return {};
}

}  // namespace

std::expected<void, Error> check_tree(const Context& context, std::string_view archive_path,
                                      const std::vector<std::string>& names) {
  std::unordered_map<std::string, std::string> keys;
  for (const std::string& name : names) {
    const auto [held, inserted] = keys.emplace(kRule.name_key(name), name);
    if (!inserted && held->second != name) {
      return std::unexpected(refused(archive_path, name, "another entry has the same name here"));
    }
  }
  for (const std::string& name : names) {
    if (const auto reason = refusal_of(context, name, keys)) {
      return std::unexpected(refused(archive_path, name, *reason));
    }
  }
  return {};
}

std::expected<std::optional<Manifest>, Error> restore(const Context& context,
                                                      std::string_view archive_path,
                                                      const RestoreOptions& options) {
  TESSEL_TRY(file::Descriptor file, open_for_reading(archive_path));
  TESSEL_TRY(const std::vector<std::string> names,
             archive::entry_names_of(file.get(), archive_path));
  TESSEL_TRY_VOID(check_tree(context, archive_path, names));
  TESSEL_TRY(OpenedArchive archive, open_archive(std::move(file), archive_path, names));

  const std::uint64_t unpacked = unpacked_size(archive.reader);
  if (unpacked > options.size_limit) {
    return std::unexpected(Error::archive(
        archive_path, fmt::format("its entries unpack to {} bytes, more than the {} bytes a "
                                  "restore accepts",
                                  unpacked, options.size_limit)));
  }
  for (std::size_t index = 0; index < archive.reader.size(); ++index) {
    auto read = archive.reader.read(index, [](std::string_view) { return true; });
    if (!read) return std::unexpected(unreadable(archive_path, read.error()));
  }
  TESSEL_TRY(std::optional<Manifest> manifest, manifest_of(archive, archive_path));

  std::optional<std::string> safety;
  if (options.safety_clock != nullptr) {
    const Manifest safety_manifest =
        backup::manifest(options.safety_clock->now(), options.safety_data_version);
    TESSEL_TRY(safety, backup(context, safety_backup_dir(context.data_dir), safety_manifest,
                              *options.safety_clock));
  }
  if (auto replaced = replace_content(context, archive, archive_path); !replaced) {
    if (safety) return std::unexpected(std::move(replaced).error().kept_in(*safety));
    return std::unexpected(std::move(replaced).error());
  }
  return manifest;
}

}  // namespace tessel::migration::backup
