// The repositories of an open data folder: each record kind's repository is that kind's store in
// `Stores`, every operation forwarded with its arguments and its result unchanged.
#pragma once

#include <memory>

#include "tessel/service/repositories.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::service {

// Returns the repositories over `stores`, which they keep alive.
[[nodiscard]] std::shared_ptr<const Repositories> repositories_over(
    std::shared_ptr<const store::Stores> stores);

}  // namespace tessel::service
