// What the launcher's tests share: a fresh folder with an installation in
// it (programs with their version records), a download site on 127.0.0.1 signed with a key pair made for the test,
// and stub programs that append their name and arguments to one marker file,
// so a test reads both what ran and in which order.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/manifest.h"
#include "launcher/settings.h"
#include "launcher/tests/support/local_http_server.h"

namespace brenvox::gavrotti::testing {

namespace fs = std::filesystem;

// The version the installation's main program is recorded at.
constexpr const char* kInstalledVersion = "5.0";

class LauncherFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs a manifest for these files with the test's key (or another) and
  // serves it with the files under the main program's download paths.
  void publish(const std::string& version, const std::map<std::string, std::string>& files);
  void publish_manifest(const std::string& site_path, const std::string& text);
  std::string signed_manifest(const std::string& version,
                              const std::map<std::string, std::string>& files,
                              const SecretKey& key) const;

  // A shell script that appends "LABEL ARGUMENT_COUNT:ARGUMENTS" to the marker.
  std::string stub_script(const std::string& label, const std::string& before = "") const;
  void write_program(const fs::path& path, const std::string& text) const;

  // The marker's lines, once it has at least count of them (or after 10 s).
  std::vector<std::string> marker_lines(std::size_t count) const;
  std::vector<std::string> marker_lines_now() const;
  // Files in the download folder whose names show an unfinished write.
  std::vector<std::string> unfinished_files() const;

  LauncherSettings settings() const;

  fs::path root_;
  fs::path install_;    // the installation folder
  fs::path downloads_;  // its download folder
  fs::path marker_;
  PublicKey public_key_{};
  SecretKey secret_key_{};
  std::unique_ptr<LocalHttpServer> site_;
};

std::string read_file(const fs::path& path);

}  // namespace brenvox::gavrotti::testing
