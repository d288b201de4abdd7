// Password hashing over libcrypt.
#include "dataserver/accounts/password_hash.h"

#include <crypt.h>
#include <string.h>

#include <memory>
#include <string>

namespace dataserver {
namespace {

constexpr const char* kHashPrefix = "$y$";  // yescrypt
// 0 asks libcrypt for its recommended cost. A stored hash carries its own
// cost, so hashes made at another cost still check.
constexpr unsigned long kHashCost = 0;
constexpr unsigned long kLowestHashCost = 1;
// Salt bytes of the setting used for unknown users, so that their refusal
// costs a full hash of the same cost too; no stored hash has this setting.
constexpr char kDummySalt[] = "unknown user salt";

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

const char* dummy_setting() {
  static const std::string setting = [] {
    char text[CRYPT_GENSALT_OUTPUT_SIZE] = {};
    crypt_gensalt_rn(kHashPrefix, kHashCost, kDummySalt, sizeof kDummySalt - 1, text, sizeof text);
    return std::string(text);
  }();
  return setting.c_str();
}

bool equal_in_constant_time(const char* a, const char* b, std::size_t n) {
  unsigned char diff = 0;
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::optional<std::string> hash_password(std::string_view password, HashCost cost) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  const unsigned long count = cost == HashCost::lowest ? kLowestHashCost : kHashCost;
  // No random bytes given: libcrypt draws them from the kernel.
  if (!crypt_gensalt_rn(kHashPrefix, count, nullptr, 0, setting, sizeof setting)) return std::nullopt;
  auto area = std::make_unique<CryptArea>();
  const WipedText plain(password);
  const char* hashed = crypt_r(plain.text.c_str(), setting, &area->data);
  if (!hashed || hashed[0] == '*') return std::nullopt;
  return std::string(hashed);
}

bool password_matches(std::string_view password, const std::string* stored_hash) {
  auto area = std::make_unique<CryptArea>();
  const WipedText plain(password);
  const char* setting = stored_hash ? stored_hash->c_str() : dummy_setting();
  const char* hashed = crypt_r(plain.text.c_str(), setting, &area->data);
  if (!stored_hash || !hashed || hashed[0] == '*') return false;
  const std::size_t n = stored_hash->size();
  return strlen(hashed) == n && equal_in_constant_time(hashed, stored_hash->c_str(), n);
}

}  // namespace dataserver
