// The declaration of a command: `command<&tasks_api::create>("create_task", {"projectId",
// "title", "startNow"})` names the command, its operation and the page's key of each parameter
// the page supplies. Everything else is deduced from the operation's signature: which parameters
// the program supplies (the application state, the application handle), the type each argument
// is read as, the answer, and the command's description. Declarations are checked when the
// program is built: a name outside the table's rules, a missing or empty key, or one too many, does
// not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "command/answer.hpp"
#include "command/command_description.hpp"
#include "command/content_argument.hpp"
#include "command/described_type.hpp"
#include "command/event_channel.hpp"
#include "command/node_request_argument.hpp"
#include "command/request.hpp"

namespace tessel {

// The workers a command's body runs on.
enum class Workers : std::uint8_t {
  kShared,   // the workers every command shares
  kNetwork,  // workers of their own, for a command that waits on a remote host: however slow the
             // host, no other command waits for a worker behind it
};

inline constexpr std::size_t kShortestName = 8;
inline constexpr std::size_t kLongestName = 28;
inline constexpr std::size_t kMostArguments = 8;

struct CommandDeclaration;

// A command body: reads its arguments under `keys`, does its work and answers the request once.
using CommandBody = void (*)(std::span<const std::string_view> keys, CommandRequest request);
// Describes the declared command, registering in `types` each transfer record it reaches.
using DescribeCommand = CommandDescription (*)(const CommandDeclaration& declaration,
                                               dto::TypeCollection& types);

struct CommandDeclaration {
  std::string_view name;
  CommandBody body = nullptr;
  DescribeCommand describe = nullptr;
  std::array<std::string_view, kMostArguments> keys{};
  std::size_t key_count = 0;
  Workers workers = Workers::kShared;
  // Whether the command reads or writes records, and so waits while the data folder is replaced.
  bool touches_records = true;
  std::string_view documentation;  // each line begins with a space

  // The page's keys of the arguments, in the operation's order.
  [[nodiscard]] constexpr std::span<const std::string_view> argument_keys() const {
    return {keys.data(), key_count};
  }
  // Returns this declaration with its body on `workers`.
  [[nodiscard]] constexpr CommandDeclaration on(Workers chosen) const {
    CommandDeclaration declaration = *this;
    declaration.workers = chosen;
    return declaration;
  }
  // Returns this declaration for a command that touches no record (the settings, the backup
  // catalogue's own list, files outside the data folder, the pickers): it never waits for a
  // migration or a restore, so a picker held open never holds one up.
  [[nodiscard]] constexpr CommandDeclaration without_records() const {
    CommandDeclaration declaration = *this;
    declaration.touches_records = false;
    return declaration;
  }
  // Returns this declaration with the documentation `text`.
  [[nodiscard]] constexpr CommandDeclaration documented(std::string_view text) const {
    CommandDeclaration declaration = *this;
    declaration.documentation = text;
    return declaration;
  }
};

namespace declaration_detail {

// Whether the program supplies the parameter (the page never does).
template <typename Parameter>
inline constexpr bool kSupplied = std::is_same_v<std::remove_cvref_t<Parameter>, state::AppState> ||
                                  std::is_same_v<std::remove_cvref_t<Parameter>, AppHandle>;

template <typename Function>
struct Signature;

template <typename Result, typename... Parameters>
struct Signature<Result (*)(Parameters...)> {
  using Outcome = Result;
  using Arguments = std::tuple<Parameters...>;
  static constexpr std::size_t kPageCount =
      (std::size_t{0} + ... + (kSupplied<Parameters> ? 0 : 1));
};

template <typename Result, typename... Parameters>
struct Signature<Result (*)(Parameters...) noexcept> : Signature<Result (*)(Parameters...)> {};

// The answered value of an outcome: T of std::expected<T, CommandError>, or the value itself.
template <typename Outcome>
struct AnswerOf {
  using type = Outcome;
};
template <typename T>
struct AnswerOf<std::expected<T, CommandError>> {
  using type = T;
};

template <typename T>
inline constexpr bool kIsEventChannel = false;
template <typename Event>
inline constexpr bool kIsEventChannel<EventChannel<Event>> = true;

template <typename Parameter>
using Slot = std::conditional_t<kSupplied<Parameter>, std::monostate,
                                std::optional<std::remove_cvref_t<Parameter>>>;

template <typename Value>
std::expected<Value, std::string> read(CommandRequest& request, std::string_view key) {
  if constexpr (std::is_same_v<Value, std::vector<std::uint8_t>>) {
    // Bytes sent beside the arguments are moved into the work, never copied.
    if (auto bytes = request.take_attached_bytes(key)) return std::move(*bytes);
  }
  if constexpr (kIsEventChannel<Value>) {
    auto channel = request.channel(key);
    if (!channel) return std::unexpected(std::move(channel).error());
    return Value(std::move(*channel));
  } else {
    return request.get<Value>(key);
  }
}

template <typename Parameter>
decltype(auto) take(Slot<Parameter>& slot, CommandRequest& request) {
  if constexpr (std::is_same_v<std::remove_cvref_t<Parameter>, state::AppState>) {
    return request.state();
  } else if constexpr (std::is_same_v<std::remove_cvref_t<Parameter>, AppHandle>) {
    return request.app();
  } else {
    return std::move(*slot);
  }
}

template <typename Outcome>
void answer_outcome(CommandRequest& request, const Outcome& outcome) {
  if constexpr (std::is_same_v<typename AnswerOf<Outcome>::type, Outcome>) {
    answer_value(request, outcome);
  } else {
    answer(request, outcome);
  }
}

template <auto Operation, typename... Parameters, std::size_t... Index>
void run([[maybe_unused]] std::span<const std::string_view> keys, CommandRequest& request,
         std::type_identity<std::tuple<Parameters...>> /*parameters*/,
         std::index_sequence<Index...> /*indices*/) {
  std::tuple<Slot<Parameters>...> slots;
  std::string failure;
  [[maybe_unused]] std::size_t key = 0;
  const bool all_read = ([&] {
    if constexpr (kSupplied<Parameters>) {
      return true;
    } else {
      auto value = read<std::remove_cvref_t<Parameters>>(request, keys[key++]);
      if (!value) {
        failure = std::move(value).error();
        return false;
      }
      std::get<Index>(slots).emplace(std::move(*value));
      return true;
    }
  }() && ...);
  if (!all_read) return request.reject(std::move(failure));
  using Outcome = typename Signature<decltype(Operation)>::Outcome;
  if constexpr (std::is_void_v<Outcome>) {
    Operation(take<Parameters>(std::get<Index>(slots), request)...);
    request.resolve("null");
  } else {
    answer_outcome(request, Operation(take<Parameters>(std::get<Index>(slots), request)...));
  }
}

template <auto Operation>
void body(std::span<const std::string_view> keys, CommandRequest request) {
  using Arguments = typename Signature<decltype(Operation)>::Arguments;
  run<Operation>(keys, request, std::type_identity<Arguments>{},
                 std::make_index_sequence<std::tuple_size_v<Arguments>>{});
}

template <auto Operation>
CommandDescription describe(const CommandDeclaration& declaration, dto::TypeCollection& types) {
  using OperationSignature = Signature<decltype(Operation)>;
  CommandDescription description;
  description.name = std::string(declaration.name);
  description.documentation = std::string(declaration.documentation);
  [[maybe_unused]] std::size_t key = 0;
  [&]<typename... Parameters>(std::type_identity<std::tuple<Parameters...>>) {
    (
        [&] {
          if constexpr (!kSupplied<Parameters>) {
            description.arguments.emplace_back(snake_case(declaration.keys[key++]),
                                               described<std::remove_cvref_t<Parameters>>(types));
          }
        }(),
        ...);
  }(std::type_identity<typename OperationSignature::Arguments>{});
  using Answer = typename AnswerOf<typename OperationSignature::Outcome>::type;
  description.result =
      dto::DescribedType{.kind = dto::DescribedType::Kind::Result,
                         .reference = {},
                         .elements = {described<Answer>(types), described<std::string>(types)}};
  return description;
}

consteval bool is_command_name(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return false;
  for (const char c : name) {
    if (!(c == '_' || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace declaration_detail

// Declares the command `name` run by `Operation`, whose parameters the page supplies under `keys`
// in order. A name that is not 8 to 28 lower-case letters and underscores, or an empty key, is a
// compile-time error.
template <auto Operation>
consteval CommandDeclaration command(
    std::string_view name,
    std::array<std::string_view, declaration_detail::Signature<decltype(Operation)>::kPageCount>
        keys) {
  static_assert(declaration_detail::Signature<decltype(Operation)>::kPageCount <= kMostArguments,
                "a command takes at most eight arguments");
  if (!declaration_detail::is_command_name(name)) throw "not a command name";
  CommandDeclaration declaration;
  declaration.name = name;
  declaration.body = &declaration_detail::body<Operation>;
  declaration.describe = &declaration_detail::describe<Operation>;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (keys[index].empty()) throw "an argument key is empty";
    declaration.keys[index] = keys[index];
  }
  declaration.key_count = keys.size();
  return declaration;
}

}  // namespace tessel
