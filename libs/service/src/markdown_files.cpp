/*
 * Reads a markdown file named by a link, given as a full path. check refuses a path by its form
 * first and then by what the file system says of it; read runs check itself, so a caller need not
 * do so first. Refusals are worded for the user.
 */
#include "tessel/service/markdown_files.hpp"

#include <fmt/format.h>

#include "tessel/base/expected.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::service::markdown_files {
namespace {

ServiceError cannot_read(std::string_view path, const file::OsError& error) {
  return ServiceError::invalid(fmt::format("cannot read {}: {}", path, error.display()));
}

}  // namespace

std::expected<void, ServiceError> check(file::FileSystem& file_system, std::string_view path) {
  // A relative path is refused, as it would depend on the working directory of the process.
  if (!gocompat::PathRule::Unix.is_abs(path)) {
    return std::unexpected(ServiceError::invalid(
        fmt::format("the link is not a full path: {}", gocompat::quote(path))));
  }
  // The extension is lowered first, so README.MD passes.
  const std::string extension = gocompat::strings::to_lower(gocompat::filepath::ext(path));
  if (extension != ".md" && extension != ".markdown") {
    return std::unexpected(ServiceError::invalid(
        fmt::format("not a markdown file: {}", gocompat::filepath::base(path))));
  }
  // Links are followed, so the type tested below is that of the target: a link to a regular file
  // passes and one to a folder does not.
  const auto status = file_system.status(path, file::Links::kFollow);
  if (!status) {
    if (status.error().is_not_found()) {
      return std::unexpected(ServiceError::invalid(fmt::format("file not found: {}", path)));
    }
    return std::unexpected(cannot_read(path, status.error()));
  }
  if (status->type != file::FileType::kRegular) {
    return std::unexpected(ServiceError::invalid(fmt::format("not a regular file: {}", path)));
  }
  return {};
}

std::expected<std::string, ServiceError> read(file::FileSystem& file_system,
                                              std::string_view path) {
  TESSEL_TRY_VOID(check(file_system, path));
  // The limit applies to the read itself, so a file that grew after the check is still bounded.
  auto bytes = file_system.read_file(path, kMaxBytes);
  if (!bytes) {
    if (bytes.error().is_too_large()) {
      // The size in this message is written out apart from kMaxBytes, so the two must be changed
      // together.
      return std::unexpected(ServiceError::invalid(fmt::format("the file is larger than {}: {}",
                                                               fmt::format("{} MB", 1),
                                                               gocompat::filepath::base(path))));
    }
    return std::unexpected(cannot_read(path, bytes.error()));
  }
  return gocompat::strings::from_bytes(*bytes);
}

}  // namespace tessel::service::markdown_files
