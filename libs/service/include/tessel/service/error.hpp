// ServiceError, the error of every workspace service. Its display text becomes the rejection text
// of the command that called the service, unchanged: a rule message, the store's own text, the
// null-entry text of a content tree, or a path and the system's error for a file outside the data
// folder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/store/error.hpp"

namespace tessel::service {

// The cases of ServiceError.
struct ServiceErrorCases {
  // A rule of the services refused the call; the text is shown as it stands.
  struct Invalid {
    std::string text;
    bool operator==(const Invalid&) const = default;
  };
  // A stored content-node list holds a null entry.
  struct NullNode {
    domain::ContextType context;
    std::string id;
    bool operator==(const NullNode&) const = default;
  };
  // A store failure, passed through with the store's text.
  struct Store {
    store::StoreError error;
    bool operator==(const Store&) const = default;
  };
  // A file outside the data folder could not be examined or read.
  struct Io {
    std::string path;
    file::OsError source;
    bool operator==(const Io&) const = default;
  };
  using Variant = std::variant<Invalid, NullNode, Store, Io>;
};

class [[nodiscard]] ServiceError : public base::ErrorOf<ServiceErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static ServiceError invalid(std::string text) { return ServiceError(Invalid{std::move(text)}); }
  static ServiceError null_node(domain::ContextType context, std::string id) {
    return ServiceError(NullNode{context, std::move(id)});
  }
  static ServiceError io(std::string_view path, file::OsError source) {
    return ServiceError(Io{std::string(path), source});
  }
  // Returns Invalid "unknown context type: {word}", the word unquoted.
  static ServiceError unknown_context_type(std::string_view word);

  // Every store failure converts unchanged, so `TESSEL_TRY` passes it through a service.
  ServiceError(store::StoreError error)  // NOLINT(google-explicit-constructor)
      : ErrorOf(Store{std::move(error)}) {}

  // Returns the text the user sees.
  std::string display() const;
};

}  // namespace tessel::service
