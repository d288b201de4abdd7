// The site's settings files: section "Site" in tavrel-site.ini, "Admin" in
// tavrel-admin.ini, one Key=Value line each.
#include "app/admin/site_settings.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "dataserver/accounts/password_hash.h"

namespace tavrel::admin {
namespace {

// The section lines are for form: values_of skips them, since they hold no "=", and finds values
// by key alone. The key names are therefore the file format, and renaming one makes the value in
// existing files read as missing. Writing always produces a whole file from a struct, and changing
// one setting means reading all of them, altering one and replacing the file.
constexpr const char* kSection = "[Site]";
constexpr const char* kAdminSection = "[Admin]";
constexpr const char* kAdminUserKey = "AdminUser";
constexpr const char* kAdminPasswordKey = "AdminPassword";
constexpr const char* kUpdateCheckUserKey = "UpdateCheckUser";
constexpr const char* kUpdateCheckPasswordKey = "UpdateCheckPassword";
constexpr const char* kDatabaseHostKey = "DatabaseHost";
constexpr const char* kReleaseNotesAddressKey = "ReleaseNotesAddress";
constexpr const char* kCheckInternetKey = "CheckInternet";
constexpr const char* kBulkKeywordHashKey = "BulkBillingKeywordHash";
constexpr const char* kCustomerDeletionKeywordHashKey = "CustomerDeletionKeywordHash";
constexpr const char* kInstallmentsAsInvoicesAreasKey = "InstallmentsAsInvoicesAreas";
constexpr const char* kReducedNoticeAreasKey = "ReducedNoticeAreas";
constexpr const char* kNoticeSignaturesKey = "NoticeSignatures";
constexpr std::size_t kPasswordLength = 8;
constexpr std::size_t kKeywordLength = 12;

// What every account that runs the program reads, and what only the owner
// may.
constexpr mode_t kSharedMode = 0644, kOwnerOnlyMode = 0600;

std::string path_of(const std::string& dir) { return dir + "/" + kSiteSettingsFile; }
std::string admin_path_of(const std::string& dir) { return dir + "/" + kAdminAccountFile; }

// A list of work areas (or of their settings), written with `separator`
// between them.
std::string joined(const std::vector<std::string>& areas, char separator = ',') {
  std::string text;
  for (const std::string& area : areas) text += (text.empty() ? "" : std::string(1, separator)) + area;
  return text;
}

// Entries are trimmed of spaces and blank ones dropped, so "A, B,,C" gives A, B and C, and an
// empty value gives an empty list.
std::vector<std::string> split_areas(const std::string& text, char separator = ',') {
  std::vector<std::string> areas;
  // The test is <= because `at` may equal the size after a trailing separator; the last piece sets
  // it to size + 1, which ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t comma = text.find(separator, at);
    if (comma == std::string::npos) comma = text.size();
    std::string area = text.substr(at, comma - at);
    const std::size_t first = area.find_first_not_of(' '), last = area.find_last_not_of(' ');
    if (first != std::string::npos) areas.push_back(area.substr(first, last - first + 1));
    at = comma + 1;
  }
  return areas;
}

// The file holds just these keys, so anything else in an older file is lost when it is replaced. A
// new setting needs a line here and its counterpart in read_site_settings, or the next replacement
// drops it.
std::string text_of(const SiteSettings& s) {
  std::string text = std::string(kSection) + "\n";
  // The parentheses make "=" + value a std::string first; a key and a literal, both plain
  // pointers, could not be added.
  const auto line = [&text](const char* key, const std::string& value) { text += key + ("=" + value) + "\n"; };
  line(kUpdateCheckUserKey, s.update_check_user);
  line(kUpdateCheckPasswordKey, s.update_check_password);
  line(kDatabaseHostKey, s.database_host);
  line(kReleaseNotesAddressKey, s.release_notes_address);
  line(kCheckInternetKey, s.check_internet ? "1" : "0");
  line(kBulkKeywordHashKey, s.bulk_keyword_hash);
  line(kCustomerDeletionKeywordHashKey, s.customer_deletion_keyword_hash);
  line(kInstallmentsAsInvoicesAreasKey, joined(s.installments_as_invoices_areas));
  line(kReducedNoticeAreasKey, joined(s.reduced_notice_areas));
  // Written with ";" and read back with the same separator, so a place or signatory may contain a
  // comma.
  line(kNoticeSignaturesKey, joined(s.notice_signatures, ';'));
  return text;
}

std::string admin_text_of(const AdminAccount& account) {
  return std::string(kAdminSection) + "\n" + kAdminUserKey + "=" + account.user + "\n" + kAdminPasswordKey + "=" +
         account.password + "\n";
}

// A new file at path with this mode whatever the umask, private until the
// mode is set.
bool write_new_file(const std::string& path, const std::string& text, mode_t mode, std::string* error) {
  // O_EXCL makes an existing file an error instead of overwriting it, which the callers rely on.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyMode);
  if (fd < 0) return *error = "cannot make " + path + ": " + std::strerror(errno), false;
  // A short write counts as a failure. The mode is widened only after the text is in, and the
  // fsync puts the content on disk before replace_site_settings renames the file into place.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  // close comes first in the test so that the descriptor is released after a failed write too. The
  // partial file is then removed, or O_EXCL would refuse the next attempt.
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    return *error = "cannot write " + path, false;
  }
  return true;
}

// The Key=Value lines of a file; nothing when it cannot be read.
std::optional<std::map<std::string, std::string>> values_of(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    // Splits at the first "=", so a value may contain more of them: "K=a=b" gives "a=b". Spaces
    // are kept, and the last of repeated keys wins.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The administrator's account that a site made before tavrel-admin.ini
// kept in tavrel-site.ini; nothing when that file has none.
std::optional<AdminAccount> account_left_in_settings(const std::string& dir) {
  auto values = values_of(path_of(dir));
  // Indexing the map adds a missing key with an empty value, so an absent key and a blank one
  // count the same.
  if (!values || (*values)[kAdminUserKey].empty() || (*values)[kAdminPasswordKey].empty()) return std::nullopt;
  return AdminAccount{(*values)[kAdminUserKey], (*values)[kAdminPasswordKey]};
}

}  // namespace

bool write_site_settings(const std::string& dir, const SiteSettings& s, std::string* error) {
  return write_new_file(path_of(dir), text_of(s), kSharedMode, error);
}

// The settings passed must be complete, as read_site_settings returns them, because the whole file
// is rewritten from them. If moving the old account fails, the existing file is left untouched and
// the account is not lost.
bool replace_site_settings(const std::string& dir, const SiteSettings& s, std::string* error) {
  // The administrator's account of an older site goes to its own file
  // before the file every account reads is written without it.
  if (auto left = account_left_in_settings(dir); left && ::access(admin_path_of(dir).c_str(), F_OK) != 0 &&
                                                 !write_admin_account(dir, *left, error))
    return false;
  // The new file lies in the same folder, since rename replaces a file in one step only within one
  // file system.
  const std::string path = path_of(dir), fresh = path + ".new";
  ::unlink(fresh.c_str());  // left behind by a run that was stopped half way
  if (!write_new_file(fresh, text_of(s), kSharedMode, error)) return false;
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return *error = "cannot replace " + path + ": " + std::strerror(errno), false;
  }
  return true;
}

// Missing keys leave their settings at the defaults, so only an unreadable file is an error.
std::optional<SiteSettings> read_site_settings(const std::string& dir, std::string* error) {
  const std::string path = path_of(dir);
  auto read = values_of(path);
  if (!read) return *error = "cannot read " + path + " (is " + dir + " a site made by tavrel-admin?)", std::nullopt;
  std::map<std::string, std::string>& values = *read;
  SiteSettings s;
  s.update_check_user = values[kUpdateCheckUserKey];
  s.update_check_password = values[kUpdateCheckPasswordKey];
  // A file from before these keys existed takes their defaults.
  if (auto host = values.find(kDatabaseHostKey); host != values.end() && !host->second.empty())
    s.database_host = host->second;
  s.release_notes_address = values[kReleaseNotesAddressKey];
  // Anything but exactly "1", a missing key included, means off.
  s.check_internet = values[kCheckInternetKey] == "1";
  s.bulk_keyword_hash = values[kBulkKeywordHashKey];
  s.customer_deletion_keyword_hash = values[kCustomerDeletionKeywordHashKey];
  s.installments_as_invoices_areas = split_areas(values[kInstallmentsAsInvoicesAreasKey]);
  s.reduced_notice_areas = split_areas(values[kReducedNoticeAreasKey]);
  s.notice_signatures = split_areas(values[kNoticeSignaturesKey], ';');
  return s;
}

// An account file that exists is never replaced, so the password of the databases' owner cannot be
// overwritten by a second call.
bool write_admin_account(const std::string& dir, const AdminAccount& account, std::string* error) {
  return write_new_file(admin_path_of(dir), admin_text_of(account), kOwnerOnlyMode, error);
}

// May write to the folder as well as read it, when the account still has to be moved.
std::optional<AdminAccount> read_admin_account(const std::string& dir, std::string* error) {
  const std::string path = admin_path_of(dir);
  if (::access(path.c_str(), F_OK) != 0 && account_left_in_settings(dir)) {
    auto settings = read_site_settings(dir, error);
    // The settings read above do not carry the account; replace_site_settings takes it from the
    // old file itself and writes the account file before the settings are written without it.
    if (!settings || !replace_site_settings(dir, *settings, error)) return std::nullopt;
  }
  auto values = values_of(path);
  if (!values)
    return *error = "cannot read " + path + " (is " + dir + " a site made by tavrel-admin, and are you its owner?)",
           std::nullopt;
  AdminAccount account{(*values)[kAdminUserKey], (*values)[kAdminPasswordKey]};
  // A file that can be read but lacks either value is refused here, before a login is tried with
  // half an account.
  if (account.user.empty() || account.password.empty()) return *error = path + " names no administrator", std::nullopt;
  return account;
}

std::optional<std::string> generate_password() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // sizeof counts the closing zero byte, hence the minus one: 62 characters, which makes the limit
  // below 256 / 62 * 62 = 248.
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  // Bytes at or above the last whole multiple of the alphabet are drawn
  // again, so every character is equally likely.
  constexpr unsigned kUnbiasedLimit = 256 / kAlphabetSize * kAlphabetSize;
  std::string password;
  // One draw of 16 bytes is usually enough for 8 characters; another follows only when more than 8
  // of them were rejected.
  while (password.size() < kPasswordLength) {
    unsigned char bytes[16];
    // A short or failed draw gives no password at all, so the caller has to stop.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
    // Byte 247 gives index 61, the last character, while 248 to 255 are skipped; taken modulo 62
    // they would favour the first eight letters. Bytes left over once the password is full are
    // ignored.
    for (unsigned char b : bytes)
      if (b < kUnbiasedLimit && password.size() < kPasswordLength) password += kAlphabet[b % kAlphabetSize];
  }
  return password;
}

// The result is the reason for a refusal, so an empty string means the keyword is good.
std::string check_keyword(std::string_view keyword) {
  if (keyword.size() != kKeywordLength) return "the keyword has 12 characters";
  for (char c : keyword)
    if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z')) return "the keyword has digits and lower-case letters only";
  return {};
}

// The keyword is checked and hashed before anything is written, so a refusal leaves the stored
// hash as it was. The other settings, the other keyword's hash among them, are read and written
// back unchanged.
bool set_keyword(const std::string& dir, SiteKeyword which, std::string_view keyword, std::string* error) {
  if (std::string why = check_keyword(keyword); !why.empty()) return *error = why, false;
  auto settings = read_site_settings(dir, error);
  if (!settings) return false;
  auto hash = dataserver::hash_password(keyword);
  if (!hash) return *error = "the keyword cannot be hashed", false;
  (which == SiteKeyword::bulk_billing ? settings->bulk_keyword_hash : settings->customer_deletion_keyword_hash) = *hash;
  return replace_site_settings(dir, *settings, error);
}

}  // namespace tavrel::admin
