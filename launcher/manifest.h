// The signed manifest that the download site publishes for each program: its
// version and the size and SHA-256 digest of every file, signed with the
// site's Ed25519 key. Nothing downloaded is used unless it matches a manifest
// whose signature checks against the key the launcher carries.
//
//   version 5.2.1
//   file Tavrel.exe 1048576 <64 hex digits of SHA-256>
//   signature <128 hex digits of the Ed25519 signature of every line above>
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/version.h"

namespace brenvox::gavrotti {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSecretKeyBytes = 64;
constexpr std::size_t kDigestBytes = 32;
constexpr std::size_t kMaxManifestBytes = 64 * 1024;

using PublicKey = std::array<unsigned char, kPublicKeyBytes>;
using SecretKey = std::array<unsigned char, kSecretKeyBytes>;
using Digest = std::array<unsigned char, kDigestBytes>;

struct ManifestEntry {
  std::string name;
  std::uint64_t size = 0;
  Digest sha256{};
};

struct Manifest {
  Version version;
  std::vector<ManifestEntry> files;

  const ManifestEntry* find(std::string_view name) const;
};

// Checks the signature over the text before the last line, then reads it.
// Null, with the reason, when the signature or any line is wrong.
std::optional<Manifest> verify_manifest(std::string_view text, const PublicKey& key,
                                        std::string* reason);

// Reads the lines above the signature line, once the signature is checked.
bool read_manifest_body(std::string_view body, Manifest* manifest, std::string* reason);

// The manifest text for these files, its signature line added.
std::string write_signed_manifest(const Manifest& manifest, const SecretKey& key);

// A fresh key pair for a download site.
void make_key_pair(PublicKey* public_key, SecretKey* secret_key);

// Keys and digests travel as lower-case hexadecimal text.
std::string to_hex(const unsigned char* bytes, std::size_t count);
bool from_hex(std::string_view text, unsigned char* bytes, std::size_t count);

// Starts libsodium once; false when it cannot run on this machine.
bool crypto_ready();

}  // namespace brenvox::gavrotti
