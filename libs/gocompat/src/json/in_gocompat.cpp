/*
 * Marks a thread as inside gocompat for as long as an InGocompat object lives on it.
 */
#include "tessel/gocompat/json/in_gocompat.hpp"

namespace tessel::gocompat::json {
namespace {

thread_local bool in_gocompat_flag = false;

}  // namespace

bool in_gocompat() { return in_gocompat_flag; }

InGocompat::InGocompat() : previous_(in_gocompat_flag) { in_gocompat_flag = true; }

// Restores the saved value instead of clearing it, so an inner scope's end leaves the outer one
// marked.
InGocompat::~InGocompat() { in_gocompat_flag = previous_; }

}  // namespace tessel::gocompat::json
