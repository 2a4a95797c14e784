/*
 * Composes the text shown for a failed migration or restore. The case held in value() picks a core
 * sentence, and two optional pieces of context, a flag and an archive path, are put around it
 * afterwards. The setters for that context consume a temporary and return it, so they chain where
 * the error is built, while display() only reads.
 */
#include "tessel/migration/catalogue_error.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/quote.hpp"

namespace tessel::migration {

// Sets the flag and passes through preserved_at, so an error marked this way names its archive
// too. The object is moved into the result: go on with the returned error, not the old one.
CatalogueError CatalogueError::cut_short(std::string_view archive_path) && {
  cut_short_ = true;
  return std::move(*this).preserved_at(archive_path);
}

CatalogueError CatalogueError::preserved_at(std::string_view archive_path) && {
  // Invalid UTF-8 is replaced on the way in, which lets display() append the stored path as it is.
  preserved_at_ = base::utf8::replace_invalid_sequences(archive_path);
  return std::move(*this);
}

std::string CatalogueError::display() const {
  std::string text = std::visit(
      [](const auto& failure) -> std::string {
        using Case = std::decay_t<decltype(failure)>;
        if constexpr (std::is_same_v<Case, VersionNotRecorded>) {
          return "settings: failed to persist data version: " + failure.source.display();
        } else if constexpr (std::is_same_v<Case, RestoreNotRecorded>) {
          return "restore succeeded but failed to persist dataVersion: " + failure.source.display();
        } else if constexpr (std::is_same_v<Case, InvalidName>) {
          return "invalid backup filename: " +
                 gocompat::quote(base::utf8::replace_invalid_sequences(failure.filename));
        } else if constexpr (std::is_same_v<Case, NoBackupVersion>) {
          return "This backup gives no data version Tessel can use, so it isn't a Tessel backup "
                 "it can restore. Nothing was changed.";
        } else if constexpr (std::is_same_v<Case, FractionalBackupVersion>) {
          return fmt::format(
              "Tessel can't tell which version this backup is from: its manifest gives data "
              "version {}, which is not a whole number. Nothing was changed.",
              failure.number);
        } else if constexpr (std::is_same_v<Case, NegativeBackupVersion>) {
          return fmt::format(
              "Tessel can't tell which version this backup is from: its manifest gives data "
              "version {}, which no version of Tessel writes. Nothing was changed.",
              failure.version);
        } else if constexpr (std::is_same_v<Case, NewerBackup>) {
          return fmt::format(
              "This backup is from a newer Tessel: its manifest gives data version {}, and this "
              "Tessel reads data up to version {}. Nothing was changed.",
              failure.number, failure.latest);
        } else if constexpr (std::is_same_v<Case, NoSafetyVersion>) {
          return "its manifest gives no data version";
        } else if constexpr (std::is_same_v<Case, RollbackFailed>) {
          return fmt::format("migration failed ({}) and rollback failed ({})",
                             failure.step.display(), failure.rollback.display());
        } else {
          // Takes each case not named above, so a new one whose source has no display() fails to
          // compile here.
          return failure.source.display();
        }
      },
      value());
  // The wrapping comes before the archive suffix, which keeps the path outside the brackets: "...
  // cannot be put back (X) — backup preserved at P".
  if (cut_short_) {
    text = fmt::format(
        "an earlier migration was cut short and the data folder cannot be put back ({})", text);
  }
  if (preserved_at_) text += fmt::format(" \u2014 backup preserved at {}", *preserved_at_);
  return text;
}

}  // namespace tessel::migration
