// Number texts: JSON number literals to 64-bit integers and float64 values, and float64 values to
// JSON text, exactly as the earlier generation read and wrote them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/gocompat/json/error.hpp"

namespace tessel::gocompat::json {

// Reads a scanned number literal as a signed 64-bit integer; a fraction, an exponent or a value
// out of range gives Error::Number with the literal and `target`.
[[nodiscard]] std::expected<std::int64_t, Error> parse_int(std::string_view literal,
                                                           std::string_view target);

// Reads a scanned number literal as the nearest float64 (ties to even); underflow is accepted,
// overflow to an infinity gives Error::Number with the literal and `target`.
[[nodiscard]] std::expected<double, Error> parse_float(std::string_view literal,
                                                       std::string_view target);

// Returns the earlier generation's text of a finite float64 (shortest digits, plain decimal for
// 1e-6 <= |x| < 1e21, exponent form otherwise); NaN and infinities give Error::Unsupported.
[[nodiscard]] std::expected<std::string, Error> format_float(double x);
// Appends the text of `x` to `out`; on error `out` is unchanged.
[[nodiscard]] std::expected<void, Error> append_float(std::string& out, double x);

// Splits an exponent-notation text such as "1.2345e6" into its digits ("12345") and exponent (6).
std::pair<std::string, std::int32_t> split_exp(std::string_view text);

}  // namespace tessel::gocompat::json
