// The answers held for the page to fetch: each under a path of its own that no one can guess,
// handed out exactly once, and all let go when the page that would fetch them is gone.
#include "shell/held_answers.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tessel::shell {
namespace {

bool is_answer_path(const std::string& path) {
  if (!path.starts_with(HeldAnswers::kPathPrefix)) return false;
  const std::string name = path.substr(HeldAnswers::kPathPrefix.size());
  return name.size() == 36 && name[14] == '4' &&
         name.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

TEST(HeldAnswers, HandsEachAnswerOutOnceFromARandomPathOfItsOwn) {
  HeldAnswers answers;
  const std::string large(300 * 1024, 'x');
  const std::string texts[] = {large, "[]", "\"caf\xC3\xA9\"", large};
  std::set<std::string> paths;
  for (std::string text : texts) {
    const std::optional<std::string> path = answers.hold(std::move(text));
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(is_answer_path(*path)) << *path;
    paths.insert(*path);
  }
  EXPECT_EQ(paths.size(), std::size(texts))
      << "every text, the same one twice too, gets a path of its own";

  std::multiset<std::string> taken;
  for (const std::string& path : paths) {
    std::optional<std::string> text = answers.take(path);
    ASSERT_TRUE(text.has_value()) << path;
    taken.insert(*text);
    EXPECT_FALSE(answers.take(path).has_value()) << "an answer is handed out only once";
  }
  EXPECT_EQ(taken, std::multiset<std::string>(std::begin(texts), std::end(texts)));

  for (const char* unknown :
       {"/.answer/", "/.answer/01234567-89ab-4def-8123-456789abcdef", "/index.html", ""}) {
    EXPECT_FALSE(answers.take(unknown).has_value()) << unknown;
  }
}

TEST(HeldAnswers, LetsEveryAnswerGoWhenCleared) {
  HeldAnswers answers;
  const std::optional<std::string> first = answers.hold(std::string("[1]"));
  const std::optional<std::string> second = answers.hold(std::string("[2]"));
  ASSERT_TRUE(first && second);
  answers.clear();
  EXPECT_FALSE(answers.take(*first).has_value());
  EXPECT_FALSE(answers.take(*second).has_value());
}

}  // namespace
}  // namespace tessel::shell
