// Times on the command channel. A GoTime goes to the page as the same RFC 3339 text a data file
// holds, as a JSON string, and a time that has no such text (a year outside 0 to 9999, zone hours
// of 24 or more) fails the whole answer with the message the data files give.
//
// The channel's JSON library converts members of transfer records by itself and can report a
// failure only by throwing; to_channel_value catches what a conversion here throws and hands it
// back as an Error, so no exception leaves this layer.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tessel/channel/error.hpp"
#include "tessel/time/time.hpp"

namespace tessel::channel {

// Returns the channel value of `time`: its stored text as a JSON string, or the time error's
// display text, for example "time: year outside of range [0,9999]".
[[nodiscard]] std::expected<nlohmann::json, Error> time_to_json(const time::GoTime& time);

// What a conversion inside the channel's JSON library throws when a value cannot be written.
class WriteFailure : public std::runtime_error {
 public:
  explicit WriteFailure(Error error);
  [[nodiscard]] const Error& error() const { return error_; }

 private:
  Error error_;
};

// Returns `value` as a channel value, converted by the channel's JSON library, or the Error of
// the first member that could not be written.
template <typename T>
[[nodiscard]] std::expected<nlohmann::json, Error> to_channel_value(const T& value) {
  try {
    return nlohmann::json(value);
  } catch (const WriteFailure& failure) {
    return std::unexpected(failure.error());
  }
}

}  // namespace tessel::channel

// Lets the channel's JSON library write GoTime members; a time without a stored text throws
// WriteFailure, which to_channel_value turns back into its Error.
template <>
struct nlohmann::adl_serializer<tessel::time::GoTime> {
  static void to_json(nlohmann::json& json, const tessel::time::GoTime& time);
};
