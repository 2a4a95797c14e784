// Joining, cleaning and taking apart paths.
#include "tessel/gocompat/filepath.hpp"

#include <vector>

namespace tessel::gocompat::filepath {
namespace {

// Empty elements are dropped before the separators go in, so "", "a", "b" gives "a/b" and not the
// rooted "/a/b".
template <typename Elements>
std::string join_elements(const Elements& elements) {
  std::string joined;
  for (std::string_view element : elements) {
    if (element.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += element;
  }
  // With nothing to join the result stays empty, where clean would return ".".
  if (joined.empty()) return joined;
  return clean(joined);
}

}  // namespace

std::string join(std::initializer_list<std::string_view> elements) {
  return join_elements(elements);
}

std::string join(std::span<const std::string_view> elements) { return join_elements(elements); }

std::string join(std::span<const std::string> elements) { return join_elements(elements); }

std::string clean(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  // An empty path or a trailing slash yields one last empty element, which is skipped; after it
  // start is past the size and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // A ".." cancels the name kept before it. With none to cancel it stays in a relative path
      // and vanishes at the root: "a/../../b" gives "../b", "/../b" gives "/b".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
      }
      continue;
    }
    kept.push_back(element);
  }

  std::string out;
  out.reserve(path.size() + 1);
  if (rooted) out += '/';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // Only a relative path whose elements all cancelled or were skipped gets here empty, such as
  // "a/..".
  if (out.empty()) out = ".";
  return out;
}

// The result is a view into `path` or a literal, so it must not outlive the path's storage.
std::string_view base_in(PathRule rule, std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && rule.is_separator(path.back())) path.remove_suffix(1);
  path.remove_prefix(rule.volume_len(path));
  // Nothing but separators or a volume was there: "/" gives "/", and "C:\" under the Windows rule
  // gives "\".
  if (path.empty()) return rule == PathRule::Windows ? "\\" : "/";
  std::size_t last_separator = std::string_view::npos;
  for (std::size_t i = path.size(); i-- > 0;) {
    if (rule.is_separator(path[i])) {
      last_separator = i;
      break;
    }
  }
  return last_separator == std::string_view::npos ? path : path.substr(last_separator + 1);
}

std::string_view base(std::string_view path) { return base_in(PathRule::Unix, path); }

// The result includes the dot, and a separator ends the search: "a.tar.gz" gives ".gz", "a.b/c"
// gives nothing.
std::string_view ext_in(PathRule rule, std::string_view path) {
  for (std::size_t i = path.size(); i-- > 0;) {
    if (path[i] == '.') return path.substr(i);
    if (rule.is_separator(path[i])) break;
  }
  return {};
}

std::string_view ext(std::string_view path) { return ext_in(PathRule::Unix, path); }

}  // namespace tessel::gocompat::filepath
