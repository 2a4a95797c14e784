#include "tessel/channel/any.hpp"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessel::channel {

using gocompat::json::GoAny;

GoAny from_channel_json(const nlohmann::json& value) {
  GoAny root;
  std::vector<std::pair<const nlohmann::json*, GoAny*>> work{{&value, &root}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    switch (from->type()) {
      case nlohmann::json::value_t::null:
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

nlohmann::json to_channel_json(const GoAny& value) {
  nlohmann::json root;
  std::vector<std::pair<const GoAny*, nlohmann::json*>> work{{&value, &root}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    switch (from->kind()) {
      case GoAny::Kind::Null:
        *to = nullptr;
        break;
      case GoAny::Kind::Bool:
        *to = *from->as_bool();
        break;
      case GoAny::Kind::Number: {
        const double number = *from->as_number();
        if (std::isfinite(number)) {
          *to = number;
        } else {
          *to = nullptr;
        }
        break;
      }
      case GoAny::Kind::String:
        *to = *from->as_string();
        break;
      case GoAny::Kind::Array: {
        const GoAny::Array& elements = *from->as_array();
        *to = nlohmann::json::array();
        auto& copies = to->get_ref<nlohmann::json::array_t&>();
        copies.resize(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
          work.emplace_back(&elements[i], &copies[i]);
        break;
      }
      case GoAny::Kind::Object: {
        *to = nlohmann::json::object();
        auto& copies = to->get_ref<nlohmann::json::object_t&>();
        for (const auto& [key, member] : *from->as_object()) {
          auto copy = copies.emplace_hint(copies.end(), key, nullptr);
          work.emplace_back(&member, &copy->second);
        }
        break;
      }
    }
  }
  return root;
}

}  // namespace tessel::channel
