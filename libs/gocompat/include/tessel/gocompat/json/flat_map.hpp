// FlatMap: text keys mapped to values, kept unique and in byte order of the keys in one sorted
// vector. It holds the members of a dynamic JSON object: one allocation for all members instead
// of a tree node each, members side by side in memory, and stored objects, whose keys already
// come in byte order, built by appending. It offers the lookups and updates of an ordered map;
// unlike a tree, inserting or erasing a member moves the members after it, so a reference or
// iterator into the map is valid only until the map next changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tessel::gocompat::json {

template <typename Value>
class FlatMap {
 public:
  using key_type = std::string;
  using mapped_type = Value;
  using value_type = std::pair<std::string, Value>;
  using size_type = std::size_t;
  using key_compare = std::less<>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  FlatMap() = default;
  // Of members with equal keys the first is kept, as an ordered map's constructor keeps it.
  FlatMap(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }
  template <typename InputIterator>
  FlatMap(InputIterator first, InputIterator last) {
    insert(first, last);
  }

  [[nodiscard]] iterator begin() { return members_.begin(); }
  [[nodiscard]] iterator end() { return members_.end(); }
  [[nodiscard]] const_iterator begin() const { return members_.begin(); }
  [[nodiscard]] const_iterator end() const { return members_.end(); }
  [[nodiscard]] const_iterator cbegin() const { return members_.cbegin(); }
  [[nodiscard]] const_iterator cend() const { return members_.cend(); }

  [[nodiscard]] size_type size() const { return members_.size(); }
  [[nodiscard]] bool empty() const { return members_.empty(); }
  void clear() { members_.clear(); }
  // Makes room for `count` members without moving them again.
  void reserve(size_type count) { members_.reserve(count); }

  // Returns the first member whose key is not less than `key`.
  [[nodiscard]] iterator lower_bound(std::string_view key) {
    return std::lower_bound(members_.begin(), members_.end(), key, KeyBefore{});
  }
  [[nodiscard]] const_iterator lower_bound(std::string_view key) const {
    return std::lower_bound(members_.begin(), members_.end(), key, KeyBefore{});
  }

  // Returns the member with `key`, or end().
  [[nodiscard]] iterator find(std::string_view key) {
    iterator found = lower_bound(key);
    return found != end() && found->first == key ? found : end();
  }
  [[nodiscard]] const_iterator find(std::string_view key) const {
    const_iterator found = lower_bound(key);
    return found != end() && found->first == key ? found : end();
  }
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != end(); }
  [[nodiscard]] size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }

  // Returns the value of `key`; throws std::out_of_range when there is none.
  [[nodiscard]] Value& at(std::string_view key) {
    iterator found = find(key);
    if (found == end()) throw std::out_of_range("FlatMap::at");
    return found->second;
  }
  [[nodiscard]] const Value& at(std::string_view key) const {
    const_iterator found = find(key);
    if (found == end()) throw std::out_of_range("FlatMap::at");
    return found->second;
  }

  // Returns the value of `key`, inserting a default value when there is none.
  Value& operator[](std::string_view key) { return try_emplace(key).first->second; }

  // Inserts a member made of `key` and `arguments` unless `key` is present; returns the member
  // with `key` and whether it was inserted.
  template <typename Key, typename... Arguments>
  std::pair<iterator, bool> try_emplace(Key&& key, Arguments&&... arguments) {
    const std::string_view view(key);
    iterator place = insertion_point(view);
    if (place != end() && place->first == view) return {place, false};
    place = members_.emplace(place, std::piecewise_construct,
                             std::forward_as_tuple(std::forward<Key>(key)),
                             std::forward_as_tuple(std::forward<Arguments>(arguments)...));
    return {place, true};
  }

  // Like try_emplace: a present key keeps its value.
  template <typename Key, typename... Arguments>
  std::pair<iterator, bool> emplace(Key&& key, Arguments&&... arguments) {
    return try_emplace(std::forward<Key>(key), std::forward<Arguments>(arguments)...);
  }

  std::pair<iterator, bool> insert(const value_type& member) {
    return try_emplace(member.first, member.second);
  }
  std::pair<iterator, bool> insert(value_type&& member) {
    return try_emplace(std::move(member.first), std::move(member.second));
  }
  template <typename InputIterator>
  void insert(InputIterator first, InputIterator last) {
    for (; first != last; ++first) insert(*first);
  }

  // Sets the value of `key`, inserting the member when it is absent (a present key keeps its
  // place); returns the member and whether it was inserted.
  template <typename Key, typename Mapped>
  std::pair<iterator, bool> insert_or_assign(Key&& key, Mapped&& value) {
    const std::string_view view(key);
    iterator place = insertion_point(view);
    if (place != end() && place->first == view) {
      place->second = std::forward<Mapped>(value);
      return {place, false};
    }
    place = members_.emplace(place, std::piecewise_construct,
                             std::forward_as_tuple(std::forward<Key>(key)),
                             std::forward_as_tuple(std::forward<Mapped>(value)));
    return {place, true};
  }

  // Building from members that may come in any order, as those of a damaged file can: each member
  // is added at the end (a key out of order is not searched for, so n members cost n log n in all
  // rather than n squared). `out_of_order` is set once a key does not come after the key before
  // it; restore_order() must then follow before any other use of the map. Returns the added value.
  template <typename Key>
  Value& append_unordered(Key&& key, bool& out_of_order) {
    if (!out_of_order && !members_.empty() &&
        !(std::string_view(members_.back().first) < std::string_view(key))) {
      out_of_order = true;
    }
    return members_
        .emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                      std::tuple<>())
        .second;
  }
  // Puts the members in key order again; of members with equal keys the one added last stays.
  void restore_order() {
    std::stable_sort(members_.begin(), members_.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    auto kept = members_.begin();
    for (auto member = members_.begin(); member != members_.end(); ++member) {
      auto next = std::next(member);
      if (next != members_.end() && next->first == member->first) continue;
      if (kept != member) *kept = std::move(*member);
      ++kept;
    }
    members_.erase(kept, members_.end());
  }

  iterator erase(const_iterator member) { return members_.erase(member); }
  iterator erase(iterator member) { return members_.erase(member); }
  size_type erase(std::string_view key) {
    const_iterator found = find(key);
    if (found == end()) return 0;
    members_.erase(found);
    return 1;
  }

  friend bool operator==(const FlatMap& a, const FlatMap& b) { return a.members_ == b.members_; }

 private:
  struct KeyBefore {
    bool operator()(const value_type& member, std::string_view key) const {
      return std::string_view(member.first) < key;
    }
  };

  // Where `key` is or belongs. Keys that arrive in byte order, as they do from a stored object,
  // belong at the end and are placed without a search.
  iterator insertion_point(std::string_view key) {
    if (members_.empty() || std::string_view(members_.back().first) < key) return end();
    return lower_bound(key);
  }

  std::vector<value_type> members_;
};

}  // namespace tessel::gocompat::json
