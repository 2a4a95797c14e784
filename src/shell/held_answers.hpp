// Answers too large for the script-message reply, held until the page fetches them through the
// app's scheme (deflated as they are read: deflated_answer.hpp). Handing a large text over in the
// reply converts and copies it several times over; fetched, it travels as bytes, at about the cost
// of fetching the same bytes from a Blob in the page. The reply cannot carry bytes instead:
// WebKitGTK (2.50) hands an ArrayBuffer made here to the page as an empty object, and a typed array
// as an object with a member for every byte. Each answer is held under a path of its own, named by
// a random version 4 UUID (122 bits from the system's secure source) so that no other page can
// guess it, and is served once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/small_read_stream.hpp"

namespace tessel::shell {

// An answer text of at least this many bytes is fetched by the page.
inline constexpr std::size_t kFetchedAnswerSize = 256 * 1024;

class HeldAnswers {
 public:
  // The path under which the app's scheme serves held answers.
  static constexpr std::string_view kPathPrefix = "/.answer/";

  // Holds `answer` and returns the path the page fetches it from; none when no random path could
  // be made. Main thread only.
  [[nodiscard]] std::optional<std::string> hold(std::shared_ptr<ComingBytes> answer);

  // Takes the answer held under `path`, or none when no answer is held there. Main thread only.
  [[nodiscard]] std::shared_ptr<ComingBytes> take(std::string_view path);

  // Lets every held answer go (the page that would fetch them is gone). Main thread only.
  void clear() { answers_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<ComingBytes>> answers_;
};

}  // namespace tessel::shell
