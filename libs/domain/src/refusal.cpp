/*
 * Shows a refusal as its stored text, unchanged.
 */
#include "tessel/domain/refusal.hpp"

namespace tessel::domain {

std::string Refusal::display() const { return text_; }

}  // namespace tessel::domain
