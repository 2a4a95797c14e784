#include "tessel/gocompat/json/internal/fields.hpp"

#include "tessel/gocompat/json/internal/key_match.hpp"

namespace tessel::gocompat::json::internal {
namespace {

// Whether `key` is the declared key at `hint`, the one stored files hold next; checked here, byte
// by byte, before the full search.
bool is_declared_at(std::span<const std::string_view> declared_keys, std::size_t hint,
                    std::string_view key) {
  if (hint >= declared_keys.size() || declared_keys[hint].size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (declared_keys[hint][i] != key[i]) return false;
  }
  return true;
}

}  // namespace

Fields::Fields(History record, std::span<const std::string_view> declared_keys) {
  for (std::size_t i = 0; i < declared_keys.size(); i += 64) marks_.push_back(0);
  std::string decoded;
  // Stored files list their keys in declaration order, so the key after the last match is the
  // likeliest next one.
  std::size_t hint = 0;
  for (const Raw& occurrence : record.occurrences()) {
    if (occurrence.kind() != RawKind::Object) continue;
    std::size_t members = occurrence.size();
    for (std::size_t m = 0; m < members; ++m) {
      const Raw key_string = occurrence.member_key(m);
      std::string_view key = key_string.string_body();
      if (!key_string.is_plain_string()) {
        decoded.clear();
        unquote_into(decoded, key);
        key = decoded;
      }
      std::optional<std::size_t> field = is_declared_at(declared_keys, hint, key)
                                             ? std::optional<std::size_t>(hint)
                                             : match_field(declared_keys, key, hint);
      if (!field) continue;
      hint = *field + 1;
      if (marked(*field)) repeated_ = true;
      mark(*field);
      member_fields_.push_back(static_cast<std::uint32_t>(*field));
      member_values_.push_back(occurrence.member_value(m));
    }
  }
  if (repeated_) {
    for (std::size_t i = 0; i < marks_.size(); ++i) marks_[i] = 0;
  }
}

std::optional<Fields::Group> Fields::next_of_repeated() {
  while (cursor_ < member_fields_.size()) {
    const std::size_t index = cursor_++;
    const std::uint32_t field = member_fields_[index];
    if (marked(field)) continue;
    mark(field);
    // The group holds this member and every later one that fills the same key.
    pending_.clear();
    for (std::size_t j = index; j < member_fields_.size(); ++j) {
      if (member_fields_[j] == field) pending_.push_back(member_values_[j]);
    }
    return Group{field, History(pending_.span())};
  }
  return std::nullopt;
}

}  // namespace tessel::gocompat::json::internal
