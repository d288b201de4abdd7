// Downloads checked against the signed manifest: the manifest itself into
// memory, and a file into place beside its target, renamed only when its size
// and digest match the manifest's entry.
#pragma once

#include <optional>
#include <string>

#include "launcher/downloader.h"
#include "launcher/manifest.h"

namespace brenvox::gavrotti {

// The manifest at url, checked against the key.
std::optional<Manifest> download_manifest(Downloader& downloader, const std::string& url,
                                          const PublicKey& key, std::string* reason);

// Downloads url into target, which ends up with the given mode. On any
// failure the target is untouched and no temporary file is left.
bool download_verified_file(Downloader& downloader, const std::string& url,
                            const std::string& target, const ManifestEntry& expected,
                            unsigned mode, std::string* reason);

}  // namespace brenvox::gavrotti
