// Marshalling onto the GTK main thread, which owns every GTK and WebKit object. Workers hand the
// main thread closures; a closure that never runs (the event loop ended first) is destroyed
// without running, so whatever it owns (a promise a worker waits on) is released.
#pragma once

#include <functional>

namespace tessel::shell {

// Runs `work` on the main thread: at once when called there, else queued for the event loop.
void run_on_main(std::move_only_function<void()> work);

// Queues `work` for the main thread's event loop, behind whatever is queued already; it never runs
// at once, even when called there. Any thread.
void queue_on_main(std::move_only_function<void()> work);

// Ends the process with `status` at once: flushes standard output and error and runs no exit
// handler, so that worker threads still running a command are simply cut off.
[[noreturn]] void end_process(int status);

}  // namespace tessel::shell
