// Reading, checking and writing signed manifests.
#include "launcher/manifest.h"

#include <sodium.h>

#include <charconv>

namespace brenvox::gavrotti {
namespace {

// Turns signed manifest text into a Manifest and back. verify_manifest splits off the last line as
// the signature, checks it over the exact bytes before it, and only then lets read_manifest_body
// cut those bytes into lines and fill in the version and the files. write_signed_manifest builds
// the same layout in the other direction. Keys do not pass through the text: callers supply them
// as byte arrays, while digests and signatures are converted by to_hex and from_hex.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
// The arrays of manifest.h reach libsodium as bare pointers, so a differing size would let it read
// or write past their end; the build stops instead.
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kDigestBytes == crypto_hash_sha256_BYTES);

constexpr std::string_view kVersionWord = "version ";
constexpr std::string_view kFileWord = "file ";
constexpr std::string_view kSignatureWord = "signature ";

bool fail(std::string* reason, const char* text) {
  *reason = text;
  return false;
}

// Cuts the next line (without its line feed) off the front of text.
std::string_view take_line(std::string_view* text) {
  auto end = text->find('\n');
  std::string_view line = text->substr(0, end);
  // Without a line feed the whole rest is the line and text becomes empty. Each call on non-empty
  // text removes at least one character, so the loop in read_manifest_body ends.
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return line;
}

// Two blanks in a row give an empty word, which is how a doubled blank before the size is noticed.
std::string_view take_word(std::string_view* line) {
  auto end = line->find(' ');
  std::string_view word = line->substr(0, end);
  line->remove_prefix(end == std::string_view::npos ? line->size() : end + 1);
  return word;
}

// A name must be a single path part without blanks, since a blank ends the word in a file line.
// The cast keeps bytes from 0x80 up, negative where char is signed, from being taken for control
// characters.
bool valid_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

bool parse_file_line(std::string_view line, ManifestEntry* entry) {
  std::string_view name = take_word(&line);
  std::string_view size = take_word(&line);
  std::string_view digest = line;
  if (!valid_file_name(name) || size.empty()) return false;
  auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), entry->size);
  // The number must fill the whole word: "12x" stops early and a value beyond 64 bits sets error.
  // The digest is all that remains of the line, so an extra word after it fails from_hex by its
  // length.
  if (error != std::errc() || end != size.data() + size.size()) return false;
  entry->name = std::string(name);
  return from_hex(digest, entry->sha256.data(), entry->sha256.size());
}

}  // namespace

bool read_manifest_body(std::string_view body, Manifest* manifest, std::string* reason) {
  bool has_version = false;
  while (!body.empty()) {
    std::string_view line = take_line(&body);
    // A second version line fails this test and ends as an unknown line, as does an empty one.
    // File lines may come before the version.
    if (line.starts_with(kVersionWord) && !has_version) {
      auto version = parse_version(line.substr(kVersionWord.size()));
      if (!version) return fail(reason, "la versione dell'elenco del sito non \xE8 valida");
      manifest->version = *version;
      has_version = true;
    } else if (line.starts_with(kFileWord)) {
      ManifestEntry entry;
      if (!parse_file_line(line.substr(kFileWord.size()), &entry))
        return fail(reason, "una riga di file dell'elenco del sito \xE8 malformata");
      if (manifest->find(entry.name)) return fail(reason, "l'elenco del sito nomina due volte un file");
      manifest->files.push_back(std::move(entry));
    } else {
      return fail(reason, "l'elenco del sito contiene una riga sconosciuta");
    }
  }
  return has_version || fail(reason, "l'elenco del sito non ha la versione");
}

// The pointer leads into files, so it holds only while the manifest lives and files is not
// changed.
const ManifestEntry* Manifest::find(std::string_view name) const {
  for (const auto& entry : files)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool crypto_ready() {
  // The static runs sodium_init on the first call only and keeps its result; a value of 1 means it
  // was already initialised, hence >= 0.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<Manifest> verify_manifest(std::string_view text, const PublicKey& key,
                                        std::string* reason) {
  if (!crypto_ready()) {
    *reason = "la libreria delle firme non parte";
    return std::nullopt;
  }
  if (text.size() > kMaxManifestBytes) {
    *reason = "l'elenco del sito \xE8 troppo grande";
    return std::nullopt;
  }
  if (text.ends_with('\n')) text.remove_suffix(1);
  auto last_line = text.rfind('\n');
  // For "version 5.2.1\nsignature ..." the last line feed is at 13, so body_size is 14 and the
  // body keeps its own line feed, which was signed too. A text of one line has an empty body.
  std::size_t body_size = last_line == std::string_view::npos ? 0 : last_line + 1;
  std::string_view body = text.substr(0, body_size);
  std::string_view signature_line = text.substr(body_size);

  unsigned char signature[crypto_sign_BYTES];
  if (!signature_line.starts_with(kSignatureWord) ||
      !from_hex(signature_line.substr(kSignatureWord.size()), signature, sizeof signature)) {
    *reason = "l'elenco del sito non ha la riga della firma";
    return std::nullopt;
  }
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(body.data()),
                                  body.size(), key.data()) != 0) {
    *reason = "la firma dell'elenco del sito non corrisponde alla chiave del sito";
    return std::nullopt;
  }
  Manifest manifest;
  if (!read_manifest_body(body, &manifest, reason)) return std::nullopt;
  return manifest;
}

// Names are written as they stand; one containing a blank gives a text that parse_file_line
// refuses.
std::string write_signed_manifest(const Manifest& manifest, const SecretKey& key) {
  std::string body = std::string(kVersionWord) + manifest.version.to_string() + "\n";
  for (const auto& entry : manifest.files) {
    body += std::string(kFileWord) + entry.name + " " + std::to_string(entry.size) + " " +
            to_hex(entry.sha256.data(), entry.sha256.size()) + "\n";
  }
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()),
                       body.size(), key.data());
  return body + std::string(kSignatureWord) + to_hex(signature, sizeof signature) + "\n";
}

void make_key_pair(PublicKey* public_key, SecretKey* secret_key) {
  crypto_ready();
  crypto_sign_keypair(public_key->data(), secret_key->data());
}

std::string to_hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

bool from_hex(std::string_view text, unsigned char* bytes, std::size_t count) {
  // This test keeps both indexes below in range. A bad digit later returns false with the earlier
  // bytes already written, so callers must drop the output.
  if (text.size() != 2 * count) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < count; ++i) {
    int high = digit(text[2 * i]);
    int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

}  // namespace brenvox::gavrotti
