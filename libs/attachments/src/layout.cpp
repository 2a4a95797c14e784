/*
 * Builds the names and paths attachment files carry, and recognises those names again, by string
 * work alone without touching the disk.
 */
#include "layout.hpp"

#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::attachments::layout {

std::string extension_of(std::string_view filename) {
  return gocompat::strings::to_lower(gocompat::filepath::ext(filename));
}

std::string bin_path(std::string_view folder, std::string_view attachment_id,
                     std::string_view extension) {
  return gocompat::filepath::join({folder, std::string(attachment_id) + std::string(extension)});
}

std::string meta_path(std::string_view folder, std::string_view attachment_id,
                      std::string_view extension) {
  return bin_path(folder, attachment_id, extension) + std::string(kMetaSuffix);
}

namespace {
constexpr std::string_view kArrivingSuffix = ".arriving";
}  // namespace

std::string arriving_name(std::string_view id) {
  return "." + std::string(id) + std::string(kArrivingSuffix);
}

bool is_arriving_name(std::string_view name) {
  // The strict comparison demands at least one character of id: ".x.arriving" has 11 characters
  // and passes, "..arriving" has 10 and does not.
  return name.size() > 1 + kArrivingSuffix.size() && name.starts_with('.') &&
         name.ends_with(kArrivingSuffix);
}

bool is_meta_name(std::string_view name) { return name.ends_with(kMetaSuffix); }

std::optional<std::string_view> meta_name_extension(std::string_view name,
                                                    std::string_view attachment_id) {
  // The size check keeps id and suffix from overlapping. With the id "a.meta.json", the name
  // "a.meta.json" passes both other tests, and stripping the two parts would run past its end.
  if (!name.starts_with(attachment_id) || !is_meta_name(name) ||
      name.size() < attachment_id.size() + kMetaSuffix.size()) {
    return std::nullopt;
  }
  name.remove_prefix(attachment_id.size());
  name.remove_suffix(kMetaSuffix.size());
  if (name.empty()) return name;
  // For the id "a", "a.txt.meta.json" leaves ".txt", while "ab.meta.json" leaves "b" and belongs
  // to another id.
  if (name.front() != '.' || name.find('.', 1) != std::string_view::npos) return std::nullopt;
  return name;
}

}  // namespace tessel::attachments::layout
