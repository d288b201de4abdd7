// Where the program's site is and what its settings say. One variable,
// BRENVOX_DATA_DIR, points the program, dalrun and tavrel-admin at the same
// site; without it the program takes the default folder that ./run.sh
// makes. The site's settings file (tavrel-site.ini, which every account
// that runs the program reads) holds the database host, the update-check
// account, the address of the release notes, whether the Internet is
// checked, the keywords, hashed, and the work areas' print settings; the
// site administrator's account is in a file of the owner's alone that the
// program never reads. The folders the program's windows name the Windows way
// ("\Report\", "\Parametriche", "\Help") are folders under the data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/printing/print_site.h"

namespace tavrel::shell {

// What the program takes from the site.
struct ProgramSite {
  std::string data_folder;
  // DatabaseHost: a hosts-file entry; a name no hosts line gives is answered
  // by the engine's in-process dataserver over the data folder.
  std::string database_host;
  std::string update_check_user, update_check_password;
  std::string release_notes_address;
  // Off: the program counts as connected, as on an office network without
  // Internet.
  bool check_internet = false;
  // The keywords' hashes; empty when none is set, and then every typed
  // keyword is refused.
  std::string bulk_keyword_hash;
  std::string customer_deletion_keyword_hash;
  // Work areas whose installments print and register as invoices.
  std::vector<std::string> installments_as_invoices_areas;
  // How the formal notices look in each work area.
  std::vector<std::string> reduced_notice_areas;
  std::vector<printing::NoticeSignature> notice_signatures;
};

// The site of $BRENVOX_DATA_DIR, else of the default folder; nullopt with
// *error when it has no readable settings file.
std::optional<ProgramSite> find_program_site(std::string* error);

// A path the windows name from the program folder ("\Report\logo.jpg"), as
// a path under the data folder ("DATA/Report/logo.jpg").
std::string program_path(const ProgramSite& site, std::string_view windows_path);

// True when `typed` is the keyword whose hash is `keyword_hash`: exactly,
// with case.
bool keyword_matches(const std::string& keyword_hash, std::string_view typed);

}  // namespace tavrel::shell
