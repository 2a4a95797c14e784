// The source of record ids. Every new record gets a fresh id from one shared Ids; the running
// program uses RandomIds (random version 4 UUIDs), tests inject SequentialIds. Implementations
// are called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel::ids {

class Ids {
 public:
  virtual ~Ids() = default;
  // Returns a new id.
  [[nodiscard]] virtual std::string new_id() = 0;
};

// Reads exactly `length` bytes from a secure random source into `buffer`, with the contract of
// getrandom(2): the number of bytes read, or -1 with errno set.
using RandomSource = long (*)(void* buffer, std::size_t length);

// Returns random bytes from the operating system's secure source (getrandom).
long system_random_bytes(void* buffer, std::size_t length);

// Random version 4 UUIDs in lower-case canonical form (36 characters). When the random source
// keeps failing, the process stops with a message on standard error: a weak or repeated id would
// overwrite a record file.
class RandomIds final : public Ids {
 public:
  explicit RandomIds(RandomSource source = system_random_bytes) : source_(source) {}
  [[nodiscard]] std::string new_id() override;

 private:
  RandomSource source_;
};

// Returns the canonical text of the UUID with these 16 bytes, after setting the version 4 and
// RFC 9562 variant bits.
[[nodiscard]] std::string format_uuid_v4(const std::uint8_t (&bytes)[16]);

// For tests: version 4 shaped ids counting up from 1, "00000000-0000-4000-8000-000000000001",
// "...-000000000002", and so on.
class SequentialIds final : public Ids {
 public:
  [[nodiscard]] std::string new_id() override;

 private:
  std::atomic<std::uint64_t> next_{1};
};

}  // namespace tessel::ids
