// The shape of a command body: read the arguments one after the other under their keys, call the
// work once with the shared state and the values, and answer with its outcome. The first argument
// that is missing or does not read rejects the call with its text, and the work is not called.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "command/answer.hpp"
#include "command/request.hpp"

namespace tessel::commands {

// Reads the arguments `Args` under `keys` in order and answers `request` with
// `work(state, args...)`, which returns std::expected<T, std::string>.
template <typename... Args, typename Work>
void run_with_arguments(CommandRequest& request,
                        const std::array<std::string_view, sizeof...(Args)>& keys, Work&& work) {
  std::tuple<std::optional<Args>...> values;
  std::optional<std::string> failure;
  [&]<std::size_t... Index>(std::index_sequence<Index...>) {
    (
        [&] {
          if (failure) return;
          auto value = request.get<Args>(keys[Index]);
          if (value) {
            std::get<Index>(values) = std::move(*value);
          } else {
            failure = std::move(value).error();
          }
        }(),
        ...);
  }
  (std::index_sequence_for<Args...>{});
  if (failure) return request.reject(std::move(*failure));
  std::apply(
      [&](std::optional<Args>&... value) {
        answer(request, work(request.state(), std::move(*value)...));
      },
      values);
}

}  // namespace tessel::commands
