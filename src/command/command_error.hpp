// CommandError, why a command's operation failed: the error of the component that failed, kept
// as it is, or a refusal the application makes itself (an argument that does not read as the
// word or date it must be, a rule of the command). Operations return it; the kernel turns it into
// the one text the command rejects with, the error's display text unchanged, where it answers.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "command/native_pickers.hpp"
#include "tessel/atlassian/error.hpp"
#include "tessel/attachments/error.hpp"
#include "tessel/base/error.hpp"
#include "tessel/domain/refusal.hpp"
#include "tessel/dto/error.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/gocompat/json/error.hpp"
#include "tessel/migration/catalogue_error.hpp"
#include "tessel/migration/error.hpp"
#include "tessel/osopen/error.hpp"
#include "tessel/service/error.hpp"
#include "tessel/settings/error.hpp"
#include "tessel/store/error.hpp"
#include "tessel/time/error.hpp"

namespace tessel {

// The cases of CommandError.
struct CommandErrorCases {
  // What a refusal names as its reason: a file operation's or the time reader's failure.
  using Cause = std::variant<file::OsError, time::Error>;
  // A refusal the application makes itself: its text, followed by ": " and the cause's display
  // text when a component's failure is the reason.
  struct Refused {
    std::string text;
    std::optional<Cause> cause;
    bool operator==(const Refused&) const = default;
  };
  using Variant =
      std::variant<Refused, domain::Refusal, store::StoreError, service::ServiceError,
                   attachments::AttachmentError, settings::SettingsError, migration::Error,
                   migration::CatalogueError, atlassian::AtlassianError, osopen::OpenError,
                   time::Error, dto::Error, gocompat::json::Error, PickerError>;
};

class [[nodiscard]] CommandError : public base::ErrorOf<CommandErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  // Every component error converts unchanged, so an operation returns the outcome of the
  // component it calls as it stands. A text does not: the application's refusals are made with
  // refused().
  template <typename Component>
  requires(!std::same_as<std::remove_cvref_t<Component>, CommandError> &&
           !std::same_as<std::remove_cvref_t<Component>, Variant> &&
           !std::is_convertible_v<Component, std::string_view> &&
           std::is_constructible_v<Variant, Component>)
      CommandError(
          Component error)  // NOLINT(google-explicit-constructor): the conversion is the point
      : ErrorOf(Variant(std::move(error))) {}

  // Returns the refusal with the rejection text `text`.
  static CommandError refused(std::string text) {
    return CommandError(Refused{std::move(text), std::nullopt});
  }
  // Returns the refusal "{text}: {cause's display text}", the cause kept as it is.
  static CommandError refused(std::string text, Cause cause) {
    return CommandError(Refused{std::move(text), std::move(cause)});
  }

  // Returns the text the command rejects with: the component error's display text, or the
  // refusal's text with its cause.
  [[nodiscard]] std::string display() const;
};

}  // namespace tessel
