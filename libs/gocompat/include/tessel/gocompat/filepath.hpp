// Lexical path handling by the earlier generation's rules: joining and cleaning paths, the last
// element and the extension of a path, and (through PathRule) the tests that depend on a
// platform's path rules. Nothing here touches the file system, and nothing can fail.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tessel::gocompat {

// One platform's path rules: Unix ("/" only) or Windows ("/" and "\", volume names, reserved
// device names, case-insensitive names). Every caller in this system passes PathRule::Unix.
class PathRule {
 public:
  static const PathRule Unix;
  static const PathRule Windows;

  // Returns whether `c` separates path elements under this rule.
  [[nodiscard]] bool is_separator(char c) const;

  // Returns the byte length of the path's leading volume name (0 when it has none).
  [[nodiscard]] std::size_t volume_len(std::string_view path) const;

  // Returns whether the path is absolute.
  [[nodiscard]] bool is_abs(std::string_view path) const;

  // Returns whether `name` is exactly one ordinary path element (not empty, ".", ".." or holding
  // a separator).
  [[nodiscard]] bool one_segment(std::string_view name) const;

  // Returns whether a file may bear `name`.
  [[nodiscard]] bool allows_name(std::string_view name) const;

  // Returns the key under which two names count as the same name: equal keys, same name.
  [[nodiscard]] std::string name_key(std::string_view name) const;

  bool operator==(const PathRule&) const = default;

 private:
  enum class Kind { kUnix, kWindows };
  constexpr explicit PathRule(Kind kind) : kind_(kind) {}
  Kind kind_;
};

inline constexpr PathRule PathRule::Unix{PathRule::Kind::kUnix};
inline constexpr PathRule PathRule::Windows{PathRule::Kind::kWindows};

namespace filepath {

// Returns the non-empty elements joined with "/" and cleaned; "" when all are empty.
[[nodiscard]] std::string join(std::initializer_list<std::string_view> elements);
[[nodiscard]] std::string join(std::span<const std::string_view> elements);
[[nodiscard]] std::string join(std::span<const std::string> elements);

// Returns the shortest path equivalent to `path` by purely lexical rules ("/" separators).
[[nodiscard]] std::string clean(std::string_view path);

// Returns the last element of the path under `rule`: a view into `path`, or "." for an empty
// path, or the rule's separator for a path of separators only.
[[nodiscard]] std::string_view base_in(PathRule rule, std::string_view path);

// Returns base_in under PathRule::Unix.
[[nodiscard]] std::string_view base(std::string_view path);

// Returns the extension of the path's last element from its last "." on, or "" when it has none.
[[nodiscard]] std::string_view ext_in(PathRule rule, std::string_view path);

// Returns ext_in under PathRule::Unix.
[[nodiscard]] std::string_view ext(std::string_view path);

}  // namespace filepath
}  // namespace tessel::gocompat
