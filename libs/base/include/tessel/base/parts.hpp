// Work shared over a few threads: how many to take for a number of items, and running one part
// of the work on each, the calling thread among them.
#pragma once

#include <cstddef>
#include <functional>

namespace tessel::base {

// The most threads work is shared over: a few keep the disk and the decoding busy without taking
// the whole machine.
inline constexpr std::size_t kMostWorkThreads = 4;

// How many threads `count` items are shared over: at most kMostWorkThreads and the machine's
// cores, and no more than give each at least `least_each` items (every item its own when 0);
// at least one.
[[nodiscard]] std::size_t work_threads(std::size_t count, std::size_t least_each);

// Runs `work(part)` for each part below `parts`, each on a thread of its own, the calling thread
// taking part 0 (and any part whose thread could not be started); returns once every part has
// ended. What a part threw (running out of memory) is thrown here, the first part's first, as
// when the parts run one after the other. `work` must be safe to run for different parts at once.
void run_in_parts(std::size_t parts, const std::function<void(std::size_t)>& work);

// Runs `work` once for each index below `count`, spread over a few threads (the calling one
// among them) when there are at least `least_each` indices for each; otherwise on the calling
// thread alone. Returns once every index has been worked. `work` must be safe to run on several
// threads at once for different indices.
void for_each_index(std::size_t count, std::size_t least_each,
                    const std::function<void(std::size_t)>& work);

}  // namespace tessel::base
