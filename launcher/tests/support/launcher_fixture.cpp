// The launcher tests' folder, site, keys and stub programs.
#include "launcher/tests/support/launcher_fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "launcher/installation.h"
#include "launcher/sha256.h"

namespace brenvox::gavrotti::testing {
namespace {

// Lays out an installation of stub scripts with version records, makes a key pair and starts a
// local site for each test. A test publishes files with a manifest signed by that key, runs the
// launcher with settings() and reads from the marker file which stubs ran, in what order and with
// which arguments. Stubs may still be running when the launcher returns, so the marker is polled
// up to this limit. SetUp sets the paths before it writes any stub, because each script has the
// marker's path written into it.
constexpr auto kMarkerWait = std::chrono::seconds(10);
constexpr auto kMarkerPoll = std::chrono::milliseconds(20);
constexpr const char* kUnfinishedMark = ".part-";

}  // namespace

// A file that can't be opened gives an empty string, not an error. The marker relies on this:
// until a stub has run there is no such file, and it reads as no lines.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void LauncherFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "gavrotti-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX within pattern, so root_ is taken from it only afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  install_ = root_ / "install";
  downloads_ = install_ / "Aggiornamenti";
  marker_ = root_ / "marker";
  fs::create_directories(install_);
  make_key_pair(&public_key_, &secret_key_);
  site_ = std::make_unique<LocalHttpServer>();
  write_program(install_ / "tavrel", stub_script("old-tavrel"));
  write_program(install_ / "morvil", stub_script("old-morvil"));
  std::string reason;
  ASSERT_TRUE(write_installed_version((install_ / "tavrel").string(), *parse_version(kInstalledVersion), &reason))
      << reason;
  ASSERT_TRUE(write_installed_version((install_ / "morvil").string(), *parse_version("1.0"), &reason)) << reason;
  write_program(install_ / "st6unst", stub_script("uninstaller"));
}

void LauncherFixture::TearDown() {
  // Destroying the server joins its thread, so no request is being answered while the rest is
  // taken down.
  site_.reset();
  // Programs started without waiting are reaped here.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  // With an error code remove_all doesn't throw, so a file that can't be removed doesn't fail the
  // test.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// The key is a parameter so that a test can sign with one the launcher's settings don't hold. The
// version must parse, as the result is dereferenced unchecked.
std::string LauncherFixture::signed_manifest(const std::string& version,
                                             const std::map<std::string, std::string>& files,
                                             const SecretKey& key) const {
  Manifest manifest;
  manifest.version = *parse_version(version);
  for (const auto& [name, bytes] : files) {
    ManifestEntry entry;
    entry.name = name;
    entry.size = bytes.size();
    Sha256 digest;
    // Size and digest come from the same bytes that publish serves, so the manifest matches the
    // downloads unless a test changes a route afterwards.
    digest.update(bytes.data(), bytes.size());
    entry.sha256 = digest.finish();
    manifest.files.push_back(entry);
  }
  return write_signed_manifest(manifest, key);
}

void LauncherFixture::publish(const std::string& version,
                              const std::map<std::string, std::string>& files) {
  // Routes are replaced path by path: publishing again swaps the manifest and the files named, and
  // a file only named earlier is still served.
  publish_manifest("/download/Tavrel.manifest", signed_manifest(version, files, secret_key_));
  for (const auto& [name, bytes] : files) site_->set_route("/download/" + name, {200, bytes, ""});
}

void LauncherFixture::publish_manifest(const std::string& site_path, const std::string& text) {
  site_->set_route(site_path, {200, text, ""});
}

std::string LauncherFixture::stub_script(const std::string& label, const std::string& before) const {
  // With the label old-tavrel and the arguments a and b the line is "old-tavrel 2:a b"; without
  // arguments it is "old-tavrel 0:". Appending with >> keeps the lines in the order the stubs ran.
  // The text in before runs first and must end its own last line.
  return "#!/bin/sh\n" + before + "echo \"" + label + " $#:$*\" >> '" + marker_.string() + "'\n";
}

void LauncherFixture::write_program(const fs::path& path, const std::string& text) const {
  // The stream is closed before the function goes on; a file still open for writing could not be
  // executed.
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> LauncherFixture::marker_lines_now() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(marker_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns whatever is there at the end, which can be fewer lines than count after the time limit,
// or more. Callers compare the whole list, so an unexpected extra line shows up too.
std::vector<std::string> LauncherFixture::marker_lines(std::size_t count) const {
  auto deadline = std::chrono::steady_clock::now() + kMarkerWait;
  while (marker_lines_now().size() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kMarkerPoll);
  return marker_lines_now();
}

std::vector<std::string> LauncherFixture::unfinished_files() const {
  std::vector<std::string> names;
  // The listing doesn't descend into subfolders, so the download folder inside install_ is
  // searched separately and no file is listed twice.
  for (const fs::path& folder : {downloads_, install_}) {
    // SetUp doesn't create the download folder, and iterating over a missing folder would throw.
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().find(kUnfinishedMark) != std::string::npos)
        names.push_back(entry.path().string());
  }
  return names;
}

LauncherSettings LauncherFixture::settings() const {
  LauncherSettings settings = default_settings(install_.string());
  // The address contains the port chosen when the server started, so this works only after SetUp.
  settings.site = site_->address();
  settings.public_key = public_key_;
  settings.limits = {5, 1, 10};
  return settings;
}

}  // namespace brenvox::gavrotti::testing
