// The site's settings file: section "Site", one Key=Value line each.
#include "app/admin/site_settings.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

namespace tavrel::admin {
namespace {

constexpr const char* kSection = "[Site]";
constexpr const char* kAdminUserKey = "AdminUser";
constexpr const char* kAdminPasswordKey = "AdminPassword";
constexpr const char* kUpdateCheckUserKey = "UpdateCheckUser";
constexpr const char* kUpdateCheckPasswordKey = "UpdateCheckPassword";
constexpr std::size_t kPasswordLength = 8;

std::string path_of(const std::string& dir) { return dir + "/" + kSiteSettingsFile; }

}  // namespace

bool write_site_settings(const std::string& dir, const SiteSettings& s, std::string* error) {
  const std::string path = path_of(dir);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return *error = "cannot make " + path + ": " + std::strerror(errno), false;
  const std::string text = std::string(kSection) + "\n" + kAdminUserKey + "=" + s.admin_user + "\n" + kAdminPasswordKey +
                           "=" + s.admin_password + "\n" + kUpdateCheckUserKey + "=" + s.update_check_user + "\n" +
                           kUpdateCheckPasswordKey + "=" + s.update_check_password + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) return *error = "cannot write " + path, false;
  return true;
}

std::optional<SiteSettings> read_site_settings(const std::string& dir, std::string* error) {
  const std::string path = path_of(dir);
  std::ifstream in(path);
  if (!in) return *error = "cannot read " + path + " (is " + dir + " a site made by tavrel-admin?)", std::nullopt;
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  SiteSettings s{values[kAdminUserKey], values[kAdminPasswordKey], values[kUpdateCheckUserKey], values[kUpdateCheckPasswordKey]};
  if (s.admin_user.empty() || s.admin_password.empty()) return *error = path + " names no administrator", std::nullopt;
  return s;
}

std::optional<std::string> generate_password() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  // Bytes at or above the last whole multiple of the alphabet are drawn
  // again, so every character is equally likely.
  constexpr unsigned kUnbiasedLimit = 256 / kAlphabetSize * kAlphabetSize;
  std::string password;
  while (password.size() < kPasswordLength) {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
    for (unsigned char b : bytes)
      if (b < kUnbiasedLimit && password.size() < kPasswordLength) password += kAlphabet[b % kAlphabetSize];
  }
  return password;
}

}  // namespace tavrel::admin
