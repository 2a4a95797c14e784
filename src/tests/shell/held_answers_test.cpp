// The answers held for the page to fetch: each under a path of its own that no one can guess,
// handed out exactly once, and all let go when the page that would fetch them is gone.
#include "shell/held_answers.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "shell/deflated_answer.hpp"

namespace tessel::shell {
namespace {

// Accepts the shape of a version 4 UUID after the prefix: 36 characters of lowercase hex and
// hyphens. Index 14 is the version digit, after 8 digits, a hyphen, 4 digits and another hyphen.
bool is_answer_path(const std::string& path) {
  if (!path.starts_with(HeldAnswers::kPathPrefix)) return false;
  const std::string name = path.substr(HeldAnswers::kPathPrefix.size());
  return name.size() == 36 && name[14] == '4' &&
         name.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

// Deflates on the calling thread before returning, so the answer is complete by the time it is
// held.
std::shared_ptr<ComingBytes> answer_of(const std::string& text) {
  auto answer = std::make_shared<DeflatedAnswer>(text);
  answer->deflate();
  return answer;
}

TEST(HeldAnswers, HandsEachAnswerOutOnceFromARandomPathOfItsOwn) {
  HeldAnswers answers;
  const std::shared_ptr<ComingBytes> large = answer_of(std::string(300 * 1024, 'x'));
  // The large answer appears twice, so four holds cover three distinct objects and must still give
  // four paths.
  const std::shared_ptr<ComingBytes> held[] = {large, answer_of("[]"), answer_of("\"caf\xC3\xA9\""),
                                               large};
  std::set<std::string> paths;
  for (const std::shared_ptr<ComingBytes>& answer : held) {
    const std::optional<std::string> path = answers.hold(answer);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(is_answer_path(*path)) << *path;
    paths.insert(*path);
  }
  EXPECT_EQ(paths.size(), std::size(held))
      << "every answer, the same one twice too, gets a path of its own";

  // A multiset keeps both copies of the shared pointer, where a set would merge them. It also
  // ignores order, which is needed because the paths are walked in sorted order, not in the order
  // of holding.
  std::multiset<std::shared_ptr<ComingBytes>> taken;
  for (const std::string& path : paths) {
    std::shared_ptr<ComingBytes> answer = answers.take(path);
    ASSERT_NE(answer, nullptr) << path;
    taken.insert(answer);
    EXPECT_EQ(answers.take(path), nullptr) << "an answer is handed out only once";
  }
  EXPECT_EQ(taken, std::multiset<std::shared_ptr<ComingBytes>>(std::begin(held), std::end(held)));

  // The bare prefix, a well-formed path that was not handed out, a path outside the prefix and an
  // empty one each give null.
  for (const char* unknown :
       {"/.answer/", "/.answer/01234567-89ab-4def-8123-456789abcdef", "/index.html", ""}) {
    EXPECT_EQ(answers.take(unknown), nullptr) << unknown;
  }
}

TEST(HeldAnswers, LetsEveryAnswerGoWhenCleared) {
  HeldAnswers answers;
  const std::optional<std::string> first = answers.hold(answer_of("[1]"));
  const std::optional<std::string> second = answers.hold(answer_of("[2]"));
  ASSERT_TRUE(first && second);
  // Clearing must make paths already handed out useless, even though neither was taken.
  answers.clear();
  EXPECT_EQ(answers.take(*first), nullptr);
  EXPECT_EQ(answers.take(*second), nullptr);
}

}  // namespace
}  // namespace tessel::shell
