// libFuzzer target: the download site's bytes through the manifest reader,
// both as a whole signed manifest and as a body whose signature passed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvox::gavrotti;
  static const PublicKey key = [] {
    PublicKey public_key;
    SecretKey secret_key;
    make_key_pair(&public_key, &secret_key);
    return public_key;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string reason;
  verify_manifest(text, key, &reason);
  Manifest manifest;
  read_manifest_body(text, &manifest, &reason);
  return 0;
}
