/*
 * Writes the two demonstration projects through the given stores, passing the same time to both.
 * The rider app goes first and its error ends the run, so marketing starts only after a complete
 * rider app; a marketing error leaves the rider app's records in place.
 */
#include "tessel/seeder/seed.hpp"

#include "project_plan.hpp"
#include "tessel/base/expected.hpp"

namespace tessel::seeder {

std::expected<void, store::StoreError> seed(const store::Stores& stores, const time::GoTime& now) {
  TESSEL_TRY_VOID(seed_rider_app(stores, now));
  return seed_marketing(stores, now);
}

std::expected<void, store::StoreError> seed_rider_app(const store::Stores& stores,
                                                      const time::GoTime& now) {
  return plan::seed_project(stores, plan::rider_app(), now);
}

std::expected<void, store::StoreError> seed_marketing(const store::Stores& stores,
                                                      const time::GoTime& now) {
  return plan::seed_project(stores, plan::marketing(), now);
}

}  // namespace tessel::seeder
