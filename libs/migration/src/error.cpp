/*
 * Builds migration errors and turns them into text. An error holds one of several failure cases,
 * each with its own path; display() visits the case for its cause and puts the path in front, and
 * kept_in() adds where the earlier data folder remains.
 */
#include "tessel/migration/error.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "tessel/store/error.hpp"

namespace tessel::migration {

Error Error::reading_archive(std::string_view path, file::OsError source) {
  // EINVAL is reported as a fault of the archive, which keeps only the error's text; other codes
  // stay I/O errors with their source.
  if (source.code() == EINVAL) return archive(path, source.display());
  return io(path, source);
}

Error Error::archive_ended(std::string_view path) {
  return archive(path, "failed to fill whole buffer");
}

const std::string& Error::path() const {
  // The explicit return type matters: without it the lambda would return a copy, and path() a
  // dangling reference.
  return std::visit([](const auto& failure) -> const std::string& { return failure.path; },
                    value());
}

Error Error::kept_in(std::string_view archive_path) && {
  kept_in_ = std::string(archive_path);
  return std::move(*this);
}

std::string Error::display() const {
  const std::string cause = std::visit(
      [](const auto& failure) -> std::string {
        using Case = std::decay_t<decltype(failure)>;
        if constexpr (std::is_same_v<Case, Io> || std::is_same_v<Case, Decode> ||
                      std::is_same_v<Case, Encode>) {
          return failure.source.display();
        } else {
          return failure.reason;
        }
      },
      value());
  std::string text = fmt::format("{}: {}", store::display_path(path()), cause);
  if (kept_in_) {
    text += fmt::format("; the data folder as it was before is kept in {}",
                        store::display_path(*kept_in_));
  }
  return text;
}

std::string not_a_zip_reason(std::string_view reason) {
  return fmt::format("not a zip archive: {}", reason);
}

}  // namespace tessel::migration
