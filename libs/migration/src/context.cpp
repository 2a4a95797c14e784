/*
 * Decides from names alone, without touching the disk, which entries of a data folder are the
 * settings file or its by-products, which are a restore's or migration's own work, and which stay
 * where they are. The settings checks all come down to is_settings_file, which compares paths
 * component by component; keeps_in_place combines them with the fixed names.
 */
#include "tessel/migration/context.hpp"

#include <vector>

#include "tessel/migration/backup.hpp"

namespace tessel::migration {
namespace {

// Folds only A to Z ('A' is 65, plus 32 gives 'a', 97); bytes outside ASCII must match exactly, so
// names differing in the case of an accented letter count as different.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The components of a path: a leading "/" is one component of its own, and so is a leading ".";
// separators collapse, other "." components drop out and ".." stays a component.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  // The root is pushed by hand because the loop below drops empty parts: "/a//./b/" gives "/",
  // "a", "b", and "./a" gives ".", "a".
  if (path.starts_with('/')) {
    parts.push_back("/");
  } else if (path == "." || path.starts_with("./")) {
    parts.push_back(".");
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The folder part of a path and its last name, split at the last "/" after trailing ones are
// dropped; no folder part for a bare name or for the root itself.
struct Split {
  std::optional<std::string_view> parent;
  std::string_view name;
};
// "/a/b/" splits into "/a" and "b", and "/a" into "/" and "a". A bare "b" gets a parent that is
// present but empty, while "/" and "" get none.
Split split_last(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  if (path == "/" || path.empty()) return {std::nullopt, {}};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace

// With settings file "/Data/settings.json" and data folder "/data/", the name "Settings.json"
// matches, since case and a trailing slash don't count. Links and ".." are not resolved, so both
// paths must be spelled the same way otherwise.
bool Context::is_settings_file(std::string_view relative) const {
  const std::vector<std::string_view> relative_parts = components(relative);
  if (relative_parts.size() != 1) return false;
  const std::string_view name = relative_parts.front();
  if (name == "/" || name == "." || name == "..") return false;
  if (!settings_file) return false;
  const Split split = split_last(*settings_file);
  if (!split.parent || split.name.empty() || split.name == "." || split.name == "..") {
    return false;
  }
  const std::vector<std::string_view> parent = components(*split.parent);
  const std::vector<std::string_view> data = components(data_dir);
  if (parent.size() != data.size()) return false;
  for (std::size_t i = 0; i < parent.size(); ++i) {
    if (!equal_ignoring_ascii_case(parent[i], data[i])) return false;
  }
  return equal_ignoring_ascii_case(split.name, name);
}

bool is_work_name(std::string_view name) {
  if (name == kRestoreFolder || name == kMigrationMark || name == kMigrationMarkTemporary) {
    return true;
  }
  // At least one digit must follow the prefix; the bare prefix is an ordinary name.
  if (!name.starts_with(kReplacedPrefix) || name.size() == kReplacedPrefix.size()) return false;
  for (const char c : name.substr(kReplacedPrefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool Context::keeps_in_place(std::string_view name) const {
  if (name == backup::kKeptFolder || name == kLostAndFound) return true;
  // The migration mark is a work name, yet it is the one that does not stay in place.
  if (is_work_name(name)) return name != kMigrationMark;
  return is_settings_file_or_copy(name);
}

bool Context::is_settings_file_or_copy(std::string_view relative) const {
  if (is_settings_file(relative)) return true;
  if (!settings_file || relative.find('/') != std::string_view::npos) return false;
  // Cuts at the first ".corrupt-", so "settings.json.corrupt-1" is tested as "settings.json".
  const std::size_t kept = relative.find(".corrupt-");
  if (kept != std::string_view::npos && is_settings_file(relative.substr(0, kept))) return true;
  return is_settings_temporary(relative);
}

bool Context::is_settings_temporary(std::string_view relative) const {
  if (!settings_file || relative.find('/') != std::string_view::npos) return false;
  // The temporary's name doesn't contain the settings file's own, so that name is looked up
  // separately, to make sure the settings file lies in this data folder at all.
  const std::string_view name = split_last(*settings_file).name;
  return relative.starts_with(".settings-") && relative.ends_with(".json") && !name.empty() &&
         is_settings_file(name);
}

}  // namespace tessel::migration
