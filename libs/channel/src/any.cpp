/*
 * Converts a JSON value into a GoAny without recursion. A work list pairs each source value with
 * the slot to fill: a scalar is written straight into its slot, while a container first creates
 * its slots and then queues a pair for each child. Slots are held by address, so a container must
 * not move its elements once they are queued.
 */
#include "tessel/channel/any.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace tessel::channel {

using gocompat::json::GoAny;

GoAny from_channel_json(const nlohmann::json& value) {
  GoAny root;
  // Nesting depth uses this heap storage, not the call stack.
  std::vector<std::pair<const nlohmann::json*, GoAny*>> work{{&value, &root}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    switch (from->type()) {
      case nlohmann::json::value_t::null:
      // The slot keeps its default state, which is null.
      case nlohmann::json::value_t::discarded:
        break;
      case nlohmann::json::value_t::boolean:
        *to = GoAny::boolean(from->get<bool>());
        break;
      case nlohmann::json::value_t::number_integer:
        *to = GoAny::number(static_cast<double>(from->get<std::int64_t>()));
        break;
      case nlohmann::json::value_t::number_unsigned:
        *to = GoAny::number(static_cast<double>(from->get<std::uint64_t>()));
        break;
      case nlohmann::json::value_t::number_float:
        *to = GoAny::number(from->get<double>());
        break;
      case nlohmann::json::value_t::string:
        *to = GoAny::string(from->get_ref<const nlohmann::json::string_t&>());
        break;
      case nlohmann::json::value_t::binary: {
        GoAny::Array bytes;
        for (std::uint8_t byte : from->get_binary()) bytes.push_back(GoAny::number(byte));
        *to = GoAny::array(std::move(bytes));
        break;
      }
      case nlohmann::json::value_t::array: {
        *to = GoAny::array(GoAny::Array(from->size()));
        // The array already has its final size and does not grow again, so the element addresses
        // stay good.
        GoAny::Array& elements = *to->as_array();
        for (std::size_t i = 0; i < elements.size(); ++i)
          work.emplace_back(&(*from)[i], &elements[i]);
        break;
      }
      case nlohmann::json::value_t::object: {
        *to = GoAny::object();
        GoAny::Object& members = *to->as_object();
        // Room for every member first, so that the slots handed to `work` never move.
        members.reserve(from->size());
        // nlohmann::json yields members in ascending key order with no key twice, so each round
        // gets a new slot whose key sorts after those already handed out.
        for (auto member = from->begin(); member != from->end(); ++member) {
          auto [slot, inserted] = members.try_emplace(member.key());
          work.emplace_back(&member.value(), &slot->second);
        }
        break;
      }
    }
  }
  return root;
}

}  // namespace tessel::channel
