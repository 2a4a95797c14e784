// Seeding the demonstration data: two complete projects of a made-up company, its rider app and
// the marketing of its launch, written through the record stores. Records have fixed ids, so a
// second run rewrites them (tasks get new positions, topics their links afresh, and threads a
// further set of messages); nothing the user added is touched. All dates are whole days away
// from `now`.
#pragma once

#include <expected>

#include "tessel/store/error.hpp"
#include "tessel/store/stores.hpp"
#include "tessel/time/time.hpp"

namespace tessel::seeder {

// Seeds the rider-app project, then, when that succeeded, the marketing project. Returns the
// first store failure; what was written before it stays.
[[nodiscard]] std::expected<void, store::StoreError> seed(const store::Stores& stores,
                                                          const time::GoTime& now);

// Seeds the rider-app project alone.
[[nodiscard]] std::expected<void, store::StoreError> seed_rider_app(const store::Stores& stores,
                                                                    const time::GoTime& now);

// Seeds the marketing project alone.
[[nodiscard]] std::expected<void, store::StoreError> seed_marketing(const store::Stores& stores,
                                                                    const time::GoTime& now);

}  // namespace tessel::seeder
