/*
 * Keeps each answer in a map under a freshly made path, and take() erases the entry as it hands
 * the answer out.
 */
#include "shell/held_answers.hpp"

#include <cstdint>
#include <utility>

#include "tessel/ids/ids.hpp"

namespace tessel::shell {

std::optional<std::string> HeldAnswers::hold(std::shared_ptr<ComingBytes> answer) {
  std::uint8_t bits[16];
  // A short read counts as a failure too, so no path is made from partly filled bits.
  if (ids::system_random_bytes(bits, sizeof bits) != static_cast<long>(sizeof bits)) {
    return std::nullopt;
  }
  std::string path(kPathPrefix);
  path += ids::format_uuid_v4(bits);
  answers_.insert_or_assign(path, std::move(answer));
  return path;
}

std::shared_ptr<ComingBytes> HeldAnswers::take(std::string_view path) {
  const auto held = answers_.find(std::string(path));
  if (held == answers_.end()) return nullptr;
  std::shared_ptr<ComingBytes> answer = std::move(held->second);
  answers_.erase(held);
  return answer;
}

}  // namespace tessel::shell
