// gavrotti-sign: the download site's tool. Makes the site's key pair and
// writes the signed manifest that the launcher checks every download against.
//
//   gavrotti-sign keygen SECRET_KEY_FILE        prints the public key
//   gavrotti-sign manifest SECRET_KEY_FILE VERSION FILE...
//                                               prints the signed manifest
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "launcher/manifest.h"
#include "launcher/sha256.h"

namespace {

using namespace brenvox::gavrotti;

// Prints its result on stdout and its errors on stderr, so the output can be sent straight to a
// file. The secret key that keygen stores as a line of hex is what the manifest command reads back
// to sign with. That command hashes the files one by one and prints only after all were read, so a
// failure leaves no partial manifest. main checks the signature library before either command; the
// exit status is 0 when done, 1 for a failure and 2 for wrong usage.
constexpr int kUsageError = 2;
constexpr std::size_t kReadBufferBytes = 64 * 1024;

int usage() {
  std::fputs("usage: gavrotti-sign keygen SECRET_KEY_FILE\n"
             "       gavrotti-sign manifest SECRET_KEY_FILE VERSION FILE...\n",
             stderr);
  return kUsageError;
}

int fail(const std::string& text) {
  std::fprintf(stderr, "gavrotti-sign: %s\n", text.c_str());
  return 1;
}

// The secret key goes into a new file only its owner can read.
int keygen(const char* secret_file) {
  PublicKey public_key;
  SecretKey secret_key;
  make_key_pair(&public_key, &secret_key);
  // O_EXCL makes an existing file an error, so running keygen again cannot overwrite a key in use.
  // The 0600 mode holds from the file's creation, before any key byte is written.
  int fd = ::open(secret_file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::string("cannot create ") + secret_file + ": " + std::strerror(errno));
  std::string text = to_hex(secret_key.data(), secret_key.size()) + "\n";
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands first so that it runs even after a failed write; the other way round, && would
  // skip it.
  written = ::close(fd) == 0 && written;
  if (!written) return fail(std::string("cannot write ") + secret_file);
  std::printf("%s\n", to_hex(public_key.data(), public_key.size()).c_str());
  return 0;
}

std::optional<SecretKey> read_secret_key(const char* path) {
  std::ifstream in(path);
  std::string text;
  SecretKey key;
  // Only the first line counts, and getline drops the newline that keygen added. A file that
  // cannot be opened fails here too.
  if (!std::getline(in, text) || !from_hex(text, key.data(), key.size())) return std::nullopt;
  return key;
}

std::optional<ManifestEntry> entry_for_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ManifestEntry entry;
  // The folder is dropped: out/a.zip is listed as a.zip.
  entry.name = path.filename().string();
  Sha256 digest;
  char buffer[kReadBufferBytes];
  // The last read usually comes up short and fails, yet gcount still tells how many bytes it got;
  // the second test keeps them. A file of 100000 bytes is hashed as 65536 and then 34464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    digest.update(buffer, static_cast<std::size_t>(in.gcount()));
    entry.size += static_cast<std::uint64_t>(in.gcount());
  }
  // Reaching the end sets eof and fail but not bad, so only a real read error is refused.
  if (in.bad()) return std::nullopt;
  entry.sha256 = digest.finish();
  return entry;
}

int manifest(int count, char** arguments) {
  auto key = read_secret_key(arguments[0]);
  if (!key) return fail(std::string("no secret key in ") + arguments[0]);
  Manifest manifest;
  auto version = parse_version(arguments[1]);
  if (!version) return fail(std::string("not a version: ") + arguments[1]);
  manifest.version = *version;
  for (int i = 2; i < count; ++i) {
    auto entry = entry_for_file(arguments[i]);
    if (!entry) return fail(std::string("cannot read ") + arguments[i]);
    manifest.files.push_back(*entry);
  }
  std::fputs(write_signed_manifest(manifest, *key).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!crypto_ready()) return fail("the signature library cannot start");
  if (argc == 3 && std::strcmp(argv[1], "keygen") == 0) return keygen(argv[2]);
  // The shift by two makes arguments[0] the key file and arguments[1] the version. With argc 5,
  // count is 3 and there is one file, the fewest accepted.
  if (argc >= 5 && std::strcmp(argv[1], "manifest") == 0) return manifest(argc - 2, argv + 2);
  return usage();
}
