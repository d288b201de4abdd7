// Finding the program's site and reading what the program needs of it.
#include "app/shell/program_site.h"

#include <cstdlib>

#include "app/admin/site_settings.h"
#include "dataserver/accounts/password_hash.h"
#include "platform/os/paths.h"

namespace tavrel::shell {
namespace {

// An unset variable and an empty one both give "", which lets the callers test for a default with
// empty() alone.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The folder that ./run.sh makes its demonstration site in.
std::string default_site_folder() {
  std::string data_home = environment("XDG_DATA_HOME");
  // With HOME at /home/op and no XDG_DATA_HOME, the site folder is
  // /home/op/.local/share/tavrel/site.
  if (data_home.empty()) data_home = environment("HOME") + "/.local/share";
  return data_home + "/tavrel/site";
}

// "AREA|place|signatory"; an entry without its three parts is left out.
std::optional<printing::NoticeSignature> notice_signature_of(const std::string& entry) {
  const std::size_t first = entry.find('|');
  // Without a first bar the second search is skipped, since npos + 1 wraps to 0 and would search
  // from the start; one test of `second` then covers both missing bars.
  const std::size_t second = first == std::string::npos ? first : entry.find('|', first + 1);
  if (second == std::string::npos) return std::nullopt;
  // "N1|Place|Clerk" has bars at 2 and 8, so the middle part is 8 - 2 - 1 = 5 characters from
  // position 3. Further bars stay in the signatory, and empty parts are accepted.
  return printing::NoticeSignature{entry.substr(0, first), entry.substr(first + 1, second - first - 1),
                                   entry.substr(second + 1)};
}

}  // namespace

// `error` is written only on failure and is dereferenced without a test, so callers have to pass a
// string.
std::optional<ProgramSite> find_program_site(std::string* error) {
  std::string folder = environment("BRENVOX_DATA_DIR");
  // An empty BRENVOX_DATA_DIR counts as unset.
  if (folder.empty()) folder = default_site_folder();
  std::string why;
  const auto settings = admin::read_site_settings(folder, &why);
  if (!settings) {
    *error = "no site of the program at " + folder + ": " + why +
             ".\nMake one with \"tavrel-admin init " + folder +
             " --operator NAME --demo\" (the operator's password on standard input) or with ./run.sh, "
             "or point BRENVOX_DATA_DIR at the data folder of a site.";
    return std::nullopt;
  }
  ProgramSite site;
  site.data_folder = folder;
  site.database_host = settings->database_host;
  site.update_check_user = settings->update_check_user;
  site.update_check_password = settings->update_check_password;
  site.release_notes_address = settings->release_notes_address;
  site.check_internet = settings->check_internet;
  site.bulk_keyword_hash = settings->bulk_keyword_hash;
  site.customer_deletion_keyword_hash = settings->customer_deletion_keyword_hash;
  site.installments_as_invoices_areas = settings->installments_as_invoices_areas;
  site.reduced_notice_areas = settings->reduced_notice_areas;
  // A malformed signature is dropped without a message; the others keep their order and the site
  // is still returned.
  for (const std::string& entry : settings->notice_signatures)
    if (auto signature = notice_signature_of(entry)) site.notice_signatures.push_back(*signature);
  return site;
}

std::string program_path(const ProgramSite& site, std::string_view windows_path) {
  return brenvox::os::path_under(site.data_folder, windows_path);
}

bool keyword_matches(const std::string& keyword_hash, std::string_view typed) {
  // Without a keyword set, nothing matches.
  if (keyword_hash.empty() || typed.empty()) return false;
  // Reached only with a hash set and some text typed; the comparison itself is the one the
  // dataserver uses for account passwords.
  return dataserver::password_matches(typed, &keyword_hash);
}

}  // namespace tavrel::shell
