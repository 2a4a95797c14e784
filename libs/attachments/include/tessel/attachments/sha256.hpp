// The content digest that identifies equal attachment bytes within a project.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tessel::attachments {

// Returns the SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string sha256_hex(std::string_view bytes);

// The same digest taken over bytes that arrive piece by piece.
class Sha256Digest {
 public:
  Sha256Digest();
  ~Sha256Digest();
  Sha256Digest(const Sha256Digest&) = delete;
  Sha256Digest& operator=(const Sha256Digest&) = delete;

  void add(std::string_view bytes);
  // Returns the digest of all the bytes added, as sha256_hex does; nothing may be added after.
  [[nodiscard]] std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessel::attachments
