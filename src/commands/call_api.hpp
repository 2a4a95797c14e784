// The common shape of a command body: read the named parameters in order (the first one that does
// not read rejects the call, and the work is not called), hand them with the shared state to one
// api operation, and answer with its outcome.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "command/answer.hpp"
#include "command/request.hpp"

namespace tessel::commands {

// Returns the parameters under `keys` read as Ts, or the rejection text of the first one that
// does not read.
template <typename... Ts>
[[nodiscard]] std::expected<std::tuple<Ts...>, std::string> read_arguments(
    const CommandRequest& request, const std::array<std::string_view, sizeof...(Ts)>& keys) {
  return [&]<std::size_t... I>(std::index_sequence<I...>)
      ->std::expected<std::tuple<Ts...>, std::string> {
    std::tuple<std::optional<Ts>...> values;
    std::string failure;
    const bool all_read = ([&] {
      auto value = request.get<Ts>(keys[I]);
      if (!value) {
        failure = std::move(value).error();
        return false;
      }
      std::get<I>(values).emplace(std::move(*value));
      return true;
    }() && ...);
    if (!all_read) return std::unexpected(std::move(failure));
    return std::tuple<Ts...>(std::move(*std::get<I>(values))...);
  }
  (std::index_sequence_for<Ts...>{});
}

// Reads the parameters under `keys` as Ts, calls `operation(state, parameters...)` with them and
// answers the request with its outcome.
template <typename... Ts, typename Operation>
void call_api(CommandRequest& request, const std::array<std::string_view, sizeof...(Ts)>& keys,
              Operation operation) {
  auto arguments = read_arguments<Ts...>(request, keys);
  if (!arguments) return request.reject(std::move(arguments).error());
  answer(request,
         std::apply([&](Ts&... values) { return operation(request.state(), std::move(values)...); },
                    *arguments));
}

}  // namespace tessel::commands
