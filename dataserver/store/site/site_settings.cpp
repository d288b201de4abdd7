// Reading and writing a data folder's settings file.
#include "dataserver/store/site/site_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace dataserver::store {
namespace {

// Keeps the choice of PostgreSQL and its connection info in a small text file that is written once
// and read back strictly. For the info dbname=dal the file holds the lines "backend postgresql"
// and "conninfo dbname=dal". The reader takes them in either order and skips empty lines, but any
// other line makes the whole file invalid.
constexpr std::string_view kBackendLine = "backend postgresql";
constexpr std::string_view kConninfoKey = "conninfo ";
constexpr std::size_t kLargestSettings = 64 * 1024;

std::string path_of(const std::string& data_dir) { return data_dir + "/" + kSettingsFile; }

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the text; the rest goes out in the next round.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool write_site_settings(const std::string& data_dir, const SiteSettings& settings, std::string* error) {
  const std::string& conninfo = settings.postgresql_conninfo;
  // A line break would split the value into a second line. The length 3 is given because the set
  // itself contains a zero byte.
  if (conninfo.empty() || conninfo.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
    *error = "the PostgreSQL connection info is not valid";
    return false;
  }
  const std::string path = path_of(data_dir);
  // O_EXCL refuses to replace existing settings, and mode 0600 keeps a password in the info to the
  // owner.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = "cannot create " + path;
    return false;
  }
  const std::string text = std::string(kBackendLine) + "\n" + std::string(kConninfoKey) + conninfo + "\n";
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  // Closes the file even when writing failed. Removing the partial file lets a later attempt pass
  // O_EXCL.
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<SiteSettings> read_site_settings(const std::string& data_dir, std::string* error) {
  const std::string path = path_of(data_dir);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // A missing file leaves error untouched, which is how open_site recognises a folder without
    // settings.
    if (errno != ENOENT) *error = "cannot read " + path;
    return std::nullopt;
  }
  struct stat st {};
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kLargestSettings;
  char chunk[4096];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Checked again while reading, since the file can grow after fstat. The negative case comes
    // first, before the cast to an unsigned size.
    if (n < 0 || text.size() + static_cast<std::size_t>(n) > kLargestSettings) ok = false;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  SiteSettings settings;
  bool backend_named = false;
  for (std::size_t at = 0; ok && at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    if (line == kBackendLine) backend_named = true;
    else if (line.starts_with(kConninfoKey)) settings.postgresql_conninfo = line.substr(kConninfoKey.size());
    else if (!line.empty()) ok = false;
    at = end + 1;
  }
  // The file's lines are never repeated: they may hold a password.
  if (!ok || !backend_named || settings.postgresql_conninfo.empty()) {
    *error = path + " is not a settings file of this server";
    return std::nullopt;
  }
  return settings;
}

}  // namespace dataserver::store
