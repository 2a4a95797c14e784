// Test access to the stack guard: lets a test pretend that no thread's stack can be measured, so
// that the bounds a fresh segment keeps for itself are what the guard relies on.
#pragma once

namespace tessel::gocompat::json::internal::test_hooks {

// While false, measuring a thread's stack through the system fails on every thread that has not
// measured it yet (each thread measures once).
void set_stack_measurement_enabled(bool enabled);

}  // namespace tessel::gocompat::json::internal::test_hooks
