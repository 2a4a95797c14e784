// The time and id sources a store test injects, and what its checks share: a clock standing still
// at a set instant (moved on with set) and ids counting up from 1, held through the shared handles
// the stores take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/ids/ids.hpp"

namespace tessel::store::testing {

// Returns the instant `seconds` after the Unix epoch, written with offset zero.
inline clock::GoTime at(std::int64_t seconds) { return clock::GoTime{seconds, 0, 0}; }

struct Sources {
  std::shared_ptr<clock::FixedClock> clock = std::make_shared<clock::FixedClock>(at(1'700'000'000));
  std::shared_ptr<ids::SequentialIds> ids = std::make_shared<ids::SequentialIds>();
};

// The first ids SequentialIds gives.
inline constexpr const char* kFirstId = "00000000-0000-4000-8000-000000000001";
inline constexpr const char* kSecondId = "00000000-0000-4000-8000-000000000002";

// Returns a content tree of one node with the id `id`.
inline domain::NodeList one_node(std::string id) {
  domain::NodeList nodes;
  nodes.emplace_back(domain::Node{});
  nodes.back()->id = std::move(id);
  return nodes;
}

// Returns the ids of `records` in their order.
template <typename Record>
std::vector<std::string> ids_of(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  for (const Record& record : records) ids.push_back(record.id);
  return ids;
}

}  // namespace tessel::store::testing
