// The closed word sets of the workspace (task priorities, context types, topic link types, project
// sections, topic states) and `Closed<T>`, the stored word of such a set. Records keep the word
// exactly as it was stored, so a word outside its set survives a read and a write; the word is
// interpreted only where its meaning is needed, through the set's `parse`.
#pragma once

#include <array>
#include <compare>
#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/domain/refusal.hpp"
#include "tessel/gocompat/json/stored_as_text.hpp"

namespace tessel::domain {

template <typename Words>
class ClosedWordSet;

// The words of each set, with its members numbered from 0 in the order of `kWords`; that order is
// also the order `normalise_sections` sorts by.
struct TaskPriorityWords {
  enum Value : std::uint8_t { kUrgent, kHigh, kNormal, kLow, kNone };
  static constexpr std::array<std::string_view, 5> kWords = {"urgent", "high", "normal", "low",
                                                             "none"};

  // Returns whether `word` is one of the five priority words.
  [[nodiscard]] static bool valid_stored(std::string_view word);
  // Returns the priority named by `word`, or the refusal "unknown priority {}" with the word
  // quoted.
  [[nodiscard]] static std::expected<ClosedWordSet<TaskPriorityWords>, Refusal> parse_or_refuse(
      std::string_view word);
};

// The kind of record that owns a content tree, a reminder's reference or an attachment use.
struct ContextTypeWords {
  enum Value : std::uint8_t { kWiki, kMeeting, kTask, kProject, kTopic, kStandup };
  static constexpr std::array<std::string_view, 6> kWords = {"wiki",    "meeting", "task",
                                                             "project", "topic",   "standup"};
};

// The kind of record a topic link points at.
struct TopicLinkTypeWords {
  enum Value : std::uint8_t { kWiki, kMeeting, kActor, kTask, kDeadline };
  static constexpr std::array<std::string_view, 5> kWords = {"wiki", "meeting", "actor", "task",
                                                             "deadline"};
};

// A section a project shows.
struct ProjectSectionWords {
  enum Value : std::uint8_t { kWiki, kMeetings, kTopics, kActors, kDeadlines, kStandups };
  static constexpr std::array<std::string_view, 6> kWords = {"wiki",   "meetings",  "topics",
                                                             "actors", "deadlines", "standups"};
};

// A topic's state: "open" for a new or reopened topic, "closed" for a closed one.
struct TopicStateWords {
  enum Value : std::uint8_t { kOpen, kClosed };
  static constexpr std::array<std::string_view, 2> kWords = {"open", "closed"};
};

// One member of a closed set: a small value that knows its position and its canonical word.
template <typename Words>
class ClosedWordSet : public Words {
 public:
  using Value = typename Words::Value;

  constexpr ClosedWordSet(Value value) : value_(value) {}

  // Returns the member's position in its set.
  constexpr Value value() const { return value_; }
  // Returns the member's canonical word.
  [[nodiscard]] constexpr std::string_view word() const {
    return Words::kWords[static_cast<std::size_t>(value_)];
  }
  // Returns the member whose word equals `word` byte for byte (case-sensitive, untrimmed), or none.
  [[nodiscard]] static constexpr std::optional<ClosedWordSet> parse(std::string_view word) {
    for (std::size_t index = 0; index < Words::kWords.size(); ++index) {
      if (Words::kWords[index] == word) return ClosedWordSet(static_cast<Value>(index));
    }
    return std::nullopt;
  }

  friend constexpr bool operator==(ClosedWordSet a, ClosedWordSet b) {
    return a.value_ == b.value_;
  }
  friend constexpr auto operator<=>(ClosedWordSet a, ClosedWordSet b) {
    return a.value_ <=> b.value_;
  }

 private:
  Value value_;
};

using TaskPriority = ClosedWordSet<TaskPriorityWords>;
using ContextType = ClosedWordSet<ContextTypeWords>;
using TopicLinkType = ClosedWordSet<TopicLinkTypeWords>;
using ProjectSection = ClosedWordSet<ProjectSectionWords>;
using TopicState = ClosedWordSet<TopicStateWords>;

template <typename T>
concept ClosedSet = requires(std::string_view word, T member) {
  { T::parse(word) } -> std::same_as<std::optional<T>>;
  { member.word() } -> std::convertible_to<std::string_view>;
};

// A stored word of the set T, held verbatim; any text is accepted, also one the set does not know.
template <ClosedSet T>
class Closed {
 public:
  Closed() = default;
  explicit Closed(std::string word) : word_(std::move(word)) {}

  // Returns a stored word holding the member's canonical word.
  static Closed from(T member) { return Closed(std::string(member.word())); }

  // Returns the member of the stored word, or none for a word the set does not know.
  [[nodiscard]] std::optional<T> kind() const { return T::parse(word_); }

  // Returns the stored word, unchanged.
  const std::string& text() const { return word_; }
  std::string& text() { return word_; }

  bool operator==(const Closed&) const = default;

 private:
  std::string word_;
};

// Returns the known sections among `words`, each once, in member order; other words are dropped.
[[nodiscard]] std::vector<ProjectSection> normalise_sections(
    std::span<const Closed<ProjectSection>> words);

}  // namespace tessel::domain

namespace tessel::gocompat::json {

// A stored word is read and written exactly as a text member.
template <typename Set>
inline constexpr bool kStoredAsText<domain::Closed<Set>> = true;

}  // namespace tessel::gocompat::json
