// Sinks that bound, hash and keep what a download delivers.
#include "launcher/verified_download.h"

#include "launcher/pending_file.h"
#include "launcher/sha256.h"

namespace brenvox::gavrotti {
namespace {

class ManifestSink : public DownloadSink {
 public:
  bool write(const char* data, std::size_t count) override {
    // Tested before appending, so text never grows past kMaxManifestBytes; a manifest of exactly
    // that size still fits.
    if (text.size() + count > kMaxManifestBytes) return false;
    text.append(data, count);
    return true;
  }
  std::string text;
};

// Stops the transfer as soon as it runs past the size the manifest gives.
class CheckedFileSink : public DownloadSink {
 public:
  CheckedFileSink(PendingFile& file, std::uint64_t limit) : file_(file), limit_(limit) {}
  bool write(const char* data, std::size_t count) override {
    // Counted before the test, so a refused block is included in received(), which is how
    // download_verified_file recognises an overrun. With a limit of 100 and blocks of 60, the
    // second block brings the count to 120 and is neither hashed nor written.
    received_ += count;
    if (received_ > limit_) return false;
    digest_.update(data, count);
    return file_.write(data, count);
  }
  std::uint64_t received() const { return received_; }
  Digest digest() { return digest_.finish(); }

 private:
  PendingFile& file_;
  std::uint64_t limit_;
  std::uint64_t received_ = 0;
  Sha256 digest_;
};

}  // namespace

std::optional<Manifest> download_manifest(Downloader& downloader, const std::string& url,
                                          const PublicKey& key, std::string* reason) {
  ManifestSink sink;
  if (!downloader.fetch(url, sink, reason)) return std::nullopt;
  // The text is handed on only after a complete fetch, and no manifest leaves this function
  // without passing verify_manifest.
  return verify_manifest(sink.text, key, reason);
}

// The steps run from the cheapest check to the last one, and only the final commit touches the
// target. reason must not be null, because the failures here write through it.
bool download_verified_file(Downloader& downloader, const std::string& url,
                            const std::string& target, const ManifestEntry& expected,
                            unsigned mode, std::string* reason) {
  if (is_symbolic_link(target)) {
    *reason = target + " \xE8 un collegamento simbolico";
    return false;
  }
  PendingFile file;
  if (!file.create(target, reason)) return false;
  CheckedFileSink sink(file, expected.size);
  if (!downloader.fetch(url, sink, reason)) {
    // Replaces the downloader's reason only for an overrun; other failures keep the one it gave.
    if (sink.received() > expected.size) *reason = url + ": pi\xF9 grande di quanto dice l'elenco del sito";
    return false;
  }
  // The sink only bounds the size from above, so a file that came out too short is caught here.
  if (sink.received() != expected.size) {
    *reason = url + ": la dimensione non \xE8 quella dell'elenco del sito";
    return false;
  }
  if (sink.digest() != expected.sha256) {
    *reason = url + ": l'impronta SHA-256 non \xE8 quella dell'elenco del sito";
    return false;
  }
  return file.commit(mode, reason);
}

}  // namespace brenvox::gavrotti
