/*
 * Spreads numbered work over a few threads, the calling one included. for_each_index loops in
 * place when work_threads allows only one thread; otherwise it has run_in_parts start workers that
 * draw chunks of four indexes from a shared atomic counter. Exceptions are kept per part and
 * rethrown on the calling thread after the others are joined.
 */
#include "tessel/base/parts.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tessel::base {

std::size_t work_threads(std::size_t count, std::size_t least_each) {
  // hardware_concurrency may answer 0 when the count is unknown.
  const auto cores = static_cast<std::size_t>(std::max(1U, std::thread::hardware_concurrency()));
  return std::max<std::size_t>(
      1, std::min({kMostWorkThreads, cores, least_each == 0 ? count : count / least_each}));
}

void run_in_parts(std::size_t parts, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> thrown(parts);
  const auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      thrown[part] = std::current_exception();
    }
  };
  {
    // Leaving this block joins the threads, so `thrown` is read only when no part is still writing
    // to it.
    std::vector<std::jthread> others;
    std::vector<std::size_t> left;
    others.reserve(parts > 0 ? parts - 1 : 0);
    for (std::size_t part = 1; part < parts; ++part) {
      try {
        others.emplace_back(run, part);
      } catch (const std::system_error&) {
        // A part whose thread could not be started is run later on the calling thread.
        left.push_back(part);
      }
    }
    if (parts > 0) run(0);
    for (const std::size_t part : left) run(part);
  }
  // The lowest-numbered failing part wins, whichever failed first in time.
  for (const auto& exception : thrown) {
    if (exception) std::rethrow_exception(exception);
  }
}

void for_each_index(std::size_t count, std::size_t least_each,
                    const std::function<void(std::size_t)>& work) {
  constexpr std::size_t kChunk = 4;
  const std::size_t threads = work_threads(count, least_each);
  if (threads <= 1) {
    for (std::size_t index = 0; index < count; ++index) work(index);
    return;
  }
  std::atomic<std::size_t> next = 0;
  // A failure (running out of memory) ends the work and reaches the caller, as on one thread.
  run_in_parts(threads, [&](std::size_t) {
    try {
      for (std::size_t first = next.fetch_add(kChunk); first < count;
           first = next.fetch_add(kChunk)) {
        for (std::size_t index = first; index < std::min(count, first + kChunk); ++index) {
          work(index);
        }
      }
    } catch (...) {
      // Moving the counter to the end lets the other threads stop after their current chunk.
      next = count;
      throw;
    }
  });
}

}  // namespace tessel::base
