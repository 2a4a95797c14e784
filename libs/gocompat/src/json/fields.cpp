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
  for (std::size_t i = 0; i < declared_keys.size(); ++i) slots_.push_back(Slot{kUnseen, 0});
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
      Slot& slot = slots_[*field];
      if (slot.first == kUnseen) slot.first = static_cast<std::uint32_t>(member_fields_.size());
      ++slot.count;
      member_fields_.push_back(static_cast<std::uint32_t>(*field));
      member_values_.push_back(occurrence.member_value(m));
    }
  }
}

std::optional<Fields::Group> Fields::next() {
  while (cursor_ < member_fields_.size()) {
    std::size_t index = cursor_++;
    std::uint32_t field = member_fields_[index];
    const Slot& slot = slots_[field];
    if (slot.first != index) continue;
    if (slot.count == 1) {
      return Group{field, History(std::span<const Raw>(&member_values_[index], 1))};
    }
    pending_.clear();
    for (std::size_t j = index; j < member_fields_.size(); ++j) {
      if (member_fields_[j] == field) pending_.push_back(member_values_[j]);
    }
    return Group{field, History(pending_.span())};
  }
  return std::nullopt;
}

}  // namespace tessel::gocompat::json::internal
