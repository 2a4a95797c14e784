/*
 * Computes SHA-256 as 64 lower-case hex digits, either of a whole buffer at once or of pieces fed
 * in order to an OpenSSL context, with one shared conversion to text.
 */
#include "tessel/attachments/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>

namespace tessel::attachments {

namespace {

std::string hex_of(const std::array<unsigned char, SHA256_DIGEST_LENGTH>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    // The high half goes first, so 0x0A becomes "0a" and each byte keeps two digits.
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return hex_of(digest);
}

struct Sha256Digest::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
  EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
}

// Defined here because the unique_ptr can only delete State where that type is complete.
Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::add(std::string_view bytes) {
  EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

// Finishes the context, so call it once, after the last add.
std::string Sha256Digest::hex() {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, digest.data(), &length);
  return hex_of(digest);
}

}  // namespace tessel::attachments
