// Password hashing over libcrypt.
#include "dataserver/server/password_hash.h"

#include <crypt.h>
#include <string.h>

#include <memory>

namespace dataserver {
namespace {

constexpr const char* kHashPrefix = "$y$";  // yescrypt
// yescrypt's lowest cost: the server's poll loop checks a login inline, and
// every other client waits for it (about 10 ms here; the default costs 20
// times more).
constexpr unsigned long kHashCost = 1;
// A setting of that cost that no stored hash equals; used for unknown users
// so that their refusal costs a full hash too.
constexpr const char* kDummySetting = "$y$j75$HxtxPtRJb0FIOezDoz0Xv.";

// crypt_r's work area is large; it lives on the heap and is wiped after use.
struct CryptArea {
  crypt_data data{};
  ~CryptArea() { explicit_bzero(&data, sizeof data); }
};

// A copy of a password that is wiped when it goes.
struct WipedText {
  std::string text;
  explicit WipedText(std::string_view t) : text(t) {}
  ~WipedText() { explicit_bzero(text.data(), text.size()); }
};

bool equal_in_constant_time(const char* a, const char* b, std::size_t n) {
  unsigned char diff = 0;
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::optional<std::string> hash_password(std::string_view password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // No random bytes given: libcrypt draws them from the kernel.
  if (!crypt_gensalt_rn(kHashPrefix, kHashCost, nullptr, 0, setting, sizeof setting)) return std::nullopt;
  auto area = std::make_unique<CryptArea>();
  const WipedText plain(password);
  const char* hashed = crypt_r(plain.text.c_str(), setting, &area->data);
  if (!hashed || hashed[0] == '*') return std::nullopt;
  return std::string(hashed);
}

bool password_matches(std::string_view password, const std::string* stored_hash) {
  auto area = std::make_unique<CryptArea>();
  const WipedText plain(password);
  const char* setting = stored_hash ? stored_hash->c_str() : kDummySetting;
  const char* hashed = crypt_r(plain.text.c_str(), setting, &area->data);
  if (!stored_hash || !hashed || hashed[0] == '*') return false;
  const std::size_t n = stored_hash->size();
  return strlen(hashed) == n && equal_in_constant_time(hashed, stored_hash->c_str(), n);
}

}  // namespace dataserver
