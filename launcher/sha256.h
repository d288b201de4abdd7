// SHA-256 over bytes that arrive in pieces, as a download or a copy does.
#pragma once

#include <sodium.h>

#include <cstddef>

#include "launcher/manifest.h"

namespace brenvox::gavrotti {

class Sha256 {
 public:
  Sha256() { crypto_hash_sha256_init(&state_); }
  void update(const void* data, std::size_t count) {
    crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), count);
  }
  Digest finish() {
    Digest digest{};
    crypto_hash_sha256_final(&state_, digest.data());
    return digest;
  }

 private:
  crypto_hash_sha256_state state_;
};

}  // namespace brenvox::gavrotti
