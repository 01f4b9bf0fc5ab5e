/*
 * Makes random hex text and ids from the operating system's generator, and SHA-256 digests through
 * OpenSSL.
 */
#include "platform/backend/secure_random.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

#include "common/os_random.h"

namespace skirmish {

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  fillOsRandom(raw);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    // High half first: byte 0xAF gives "af".
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string randomId() {
  std::string id = randomHex(8);
  for (char& c : id) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return id;
}

Digest sha256(std::string_view data) {
  Digest digest{};
  unsigned int size = 0;
  // EVP_Digest returns 1 on success. A failure or a length other than 32 throws, so no partly
  // filled digest is returned.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != digest.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

}  // namespace skirmish
