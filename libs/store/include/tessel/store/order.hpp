// The fixed orders of the store's lists. Every order is stable: records equal in every key keep
// the order in which they were read (file names ascending). Texts compare byte by byte as unsigned
// bytes (a prefix first, upper-case ASCII before lower-case), moments by instant alone (the zone
// offset takes no part), numbers numerically. Accessors return references into the records, so
// no key is copied.
#pragma once

#include <algorithm>
#include <compare>
#include <vector>

namespace tessel::store::order {

// Sorts `records` by moment, oldest first or newest first, equal moments by id ascending in both
// directions. `moment_of` returns a time that compare_instants (found by argument-dependent
// lookup) orders; `id_of` returns the record's id text.
template <typename Record, typename MomentOf, typename IdOf>
void sort_by_moment(std::vector<Record>& records, MomentOf moment_of, IdOf id_of,
                    bool newest_first) {
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    const std::strong_ordering by_moment = compare_instants(moment_of(a), moment_of(b));
    if (by_moment != 0) return newest_first ? by_moment > 0 : by_moment < 0;
    return id_of(a) < id_of(b);
  });
}

// Sorts `records` by key ascending (a text or a whole number), equal keys by id ascending.
template <typename Record, typename KeyOf, typename IdOf>
void sort_by_key(std::vector<Record>& records, KeyOf key_of, IdOf id_of) {
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    const auto& key_a = key_of(a);
    const auto& key_b = key_of(b);
    if (key_a < key_b) return true;
    if (key_b < key_a) return false;
    return id_of(a) < id_of(b);
  });
}

}  // namespace tessel::store::order
