// The described type of a C++ type that crosses the command channel: texts, flags, 32-bit
// integers and bytes as themselves, lists, optionals and event channels around their element, and
// transfer records by reference (registered in the collection the first time they are met).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "command/event_channel.hpp"
#include "tessel/dto/descriptions.hpp"
#include "tessel/dto/page_values.hpp"
#include "tessel/dto/record_of.hpp"

namespace tessel {

namespace described_detail {

template <typename T, template <typename...> typename Template>
inline constexpr bool kIs = false;
template <typename... Ts, template <typename...> typename Template>
inline constexpr bool kIs<Template<Ts...>, Template> = true;

inline dto::DescribedType around(dto::DescribedType::Kind kind,
                                 std::vector<dto::DescribedType> elements) {
  return dto::DescribedType{.kind = kind, .reference = {}, .elements = std::move(elements)};
}

}  // namespace described_detail

// Returns the described type of T, registering in `types` every transfer record it reaches.
template <typename T>
[[nodiscard]] dto::DescribedType described(dto::TypeCollection& types) {
  using Kind = dto::DescribedType::Kind;
  using described_detail::around;
  using described_detail::kIs;
  if constexpr (std::is_void_v<T>) {
    return around(Kind::Nothing, {});
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, dto::Text>) {
    return around(Kind::Text, {});
  } else if constexpr (std::is_same_v<T, bool>) {
    return around(Kind::Boolean, {});
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return around(Kind::Integer32, {});
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return around(Kind::UnsignedByte, {});
  } else if constexpr (kIs<T, std::vector>) {
    return around(Kind::List, {described<typename T::value_type>(types)});
  } else if constexpr (kIs<T, std::optional>) {
    return around(Kind::Optional, {described<typename T::value_type>(types)});
  } else if constexpr (kIs<T, EventChannel>) {
    return []<typename Event>(std::type_identity<EventChannel<Event>>, dto::TypeCollection& all) {
      return around(Kind::Channel, {described<Event>(all)});
    }(std::type_identity<T>{}, types);
  } else {
    static_assert(dto::record_of<T>.has_value(),
                  "a transfer type crossing the command channel needs its described record");
    return types.describe(*dto::record_of<T>);
  }
}

}  // namespace tessel
