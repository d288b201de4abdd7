// The program's site: where it is looked for, what its settings file gives
// the program (with the defaults of a file that lacks a key), the
// administrator's account kept apart where the program never reads, the Windows
// paths of the program folder under the data folder, and the bulk-billing
// keyword kept hashed and matched exactly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/admin/site_settings.h"
#include "app/shell/program_site.h"
#include "platform/os/tests/temp_folder.h"

namespace tavrel::shell {
namespace {

using brenvox::testing::TempFolder;

// Sets or clears an environment variable for one test and puts it back.
class ScopedVariable {
 public:
  // The old value is copied before setenv, since the pointer from getenv may no longer hold after
  // a change. A nullopt removes the variable, while an empty string sets it to empty; the folder
  // search is tested with both.
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // A variable that was not set before is removed again and not left empty, so later tests find
  // the environment as it was.
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. The callers here pass string
  // literals.
  const char* name_;
  // Nullopt means the variable was not set at all, which is different from an empty value.
  std::optional<std::string> old_;
};

// Only the update-check account is filled in. The administrator's account has its own file and is
// no part of the settings a fresh site is given.
admin::SiteSettings account_settings() {
  admin::SiteSettings settings;
  settings.update_check_user = "tavcheck";
  settings.update_check_password = "Chk1Pwd2";
  return settings;
}

// Creates the folder with any missing parents, then writes the settings. A failure is recorded,
// but the fatal assertion ends only this helper and not the calling test.
void make_site(const std::string& folder, const admin::SiteSettings& settings = account_settings()) {
  std::filesystem::create_directories(folder);
  std::string error;
  ASSERT_TRUE(admin::write_site_settings(folder, settings, &error)) << error;
}

TEST(ProgramSiteTest, TheDataFolderVariableElseTheDefaultFolderNamesTheSite) {
  struct Case {
    const char* name;
    // Nullopt leaves the variable unset and an empty string sets it to nothing. Other values are
    // paths below the test's folder.
    std::optional<std::string> data_dir, data_home;
    std::string expected;  // below the test's folder, which is also HOME
  };
  // The rows follow the order of preference. The data variable names the site folder itself, while
  // XDG_DATA_HOME has tavrel/site added, and HOME has .local/share/tavrel/site. An empty value
  // passes the choice on to the next one.
  const Case cases[] = {
      {"the variable", "sites/one", "xdg", "sites/one"},
      {"the variable, no XDG_DATA_HOME", "sites/two", std::nullopt, "sites/two"},
      {"an empty variable counts as none", "", "xdg", "xdg/tavrel/site"},
      {"XDG_DATA_HOME", std::nullopt, "xdg", "xdg/tavrel/site"},
      {"an empty XDG_DATA_HOME counts as none", std::nullopt, "", ".local/share/tavrel/site"},
      {"neither: below HOME", std::nullopt, std::nullopt, ".local/share/tavrel/site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a new folder, so a site made for one case cannot be found by the next. It is
    // declared before the variables, which are therefore restored before it goes.
    TempFolder root;
    // Unset and empty values pass through unchanged. Joined to the root, an empty value would
    // become a real path and its case would test nothing.
    const auto under = [&root](const std::optional<std::string>& p) -> std::optional<std::string> {
      if (!p || p->empty()) return p;
      return root / *p;
    };
    // All three variables are set or cleared in every case, so the environment of the person
    // running the tests has no influence.
    ScopedVariable home("HOME", root.path());
    ScopedVariable data_dir("BRENVOX_DATA_DIR", under(c.data_dir));
    ScopedVariable data_home("XDG_DATA_HOME", under(c.data_home));
    std::string error;
    // The search runs first without a site, to read the message. The site is then made in the very
    // folder the message names, and the same search must find it.
    EXPECT_FALSE(find_program_site(&error));
    // The message says where the site was looked for and how to make one.
    EXPECT_NE(error.find(root / c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("tavrel-admin init"), std::string::npos) << error;
    EXPECT_NE(error.find("./run.sh"), std::string::npos) << error;

    make_site(root / c.expected);
    const auto site = find_program_site(&error);
    ASSERT_TRUE(site) << error;
    EXPECT_EQ(site->data_folder, root / c.expected);
  }
}

TEST(ProgramSiteTest, GivesTheSettingsAndTheirDefaults) {
  TempFolder root;
  ScopedVariable data_dir("BRENVOX_DATA_DIR", root.path());
  // A file that tavrel-admin wrote before the program's keys: the in-process
  // host, no Internet check, no keyword.
  std::ofstream(root / admin::kSiteSettingsFile) << "[Site]\nAdminUser=tavadmin\nAdminPassword=Adm1nPwd\n"
                                                    "UpdateCheckUser=tavcheck\nUpdateCheckPassword=Chk1Pwd2\n";
  std::string error;
  auto site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  // The file has no DatabaseHost key, so this is the default. The two update-check values below do
  // come from the file.
  EXPECT_EQ(site->database_host, "Acqua");
  EXPECT_EQ(site->update_check_user, "tavcheck");
  EXPECT_EQ(site->update_check_password, "Chk1Pwd2");
  EXPECT_EQ(site->release_notes_address, "");
  EXPECT_FALSE(site->check_internet);
  EXPECT_EQ(site->bulk_keyword_hash, "");

  admin::SiteSettings settings = account_settings();
  settings.database_host = "Sede";
  settings.release_notes_address = "https://intranet.example/tavrel";
  settings.check_internet = true;
  // The file already exists, so it is replaced with the settings built here. The program's view
  // must then follow the new file on the next search.
  ASSERT_TRUE(admin::replace_site_settings(root.path(), settings, &error)) << error;
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(root / admin::kSiteSettingsFile).permissions(),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read)
      << "every account that runs the program reads the file";
  site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  EXPECT_EQ(site->database_host, "Sede");
  EXPECT_EQ(site->release_notes_address, "https://intranet.example/tavrel");
  EXPECT_TRUE(site->check_internet);

  // The program needs no administrator's account: a file without one is
  // a site.
  std::filesystem::remove(root / admin::kSiteSettingsFile);
  // The file now holds a single key. It has neither an administrator's account nor an update-check
  // account, and must still be accepted.
  std::ofstream(root / admin::kSiteSettingsFile) << "[Site]\nDatabaseHost=Sede\n";
  site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  EXPECT_EQ(site->database_host, "Sede");
}

// The administrator's account is kept apart, readable by the owner alone;
// a site made before that has it moved out of the settings every account
// reads the first time tavrel-admin needs it or rewrites the settings.
TEST(ProgramSiteTest, TheAdministratorsAccountIsKeptApartFromTheProgramsSettings) {
  using std::filesystem::perms;
  // Reads the raw text of a file, so the checks see what is really stored and not what the
  // settings reader makes of it.
  const auto text_of = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  {
    TempFolder root;
    make_site(root.path());
    std::string error;
    ASSERT_TRUE(admin::write_admin_account(root.path(), {"tavadmin", "Adm1nPwd"}, &error)) << error;
    // Reading and writing belong to the owner alone, unlike the settings file, which group and
    // others may read.
    EXPECT_EQ(std::filesystem::status(root / admin::kAdminAccountFile).permissions(),
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(text_of(root / admin::kSiteSettingsFile).find("Adm1nPwd"), std::string::npos);
    const auto account = admin::read_admin_account(root.path(), &error);
    ASSERT_TRUE(account) << error;
    EXPECT_EQ(account->user, "tavadmin");
    EXPECT_EQ(account->password, "Adm1nPwd");
    // A second write is refused while an account exists, and the values read above are those of
    // the first.
    EXPECT_FALSE(admin::write_admin_account(root.path(), {"other", "0ther123"}, &error)) << "never replaced";
  }
  // An older site: read_admin_account moves the account; set_keyword, the
  // other writer, keeps it too.
  for (const bool through_keyword : {false, true}) {
    // The trace names the pass, since both run the same checks and differ only in which function
    // moves the account.
    SCOPED_TRACE(through_keyword ? "keyword" : "read");
    TempFolder root;
    std::ofstream(root / admin::kSiteSettingsFile) << "[Site]\nAdminUser=tavadmin\nAdminPassword=Adm1nPwd\n"
                                                      "UpdateCheckUser=tavcheck\nUpdateCheckPassword=Chk1Pwd2\n";
    std::filesystem::permissions(root / admin::kSiteSettingsFile, perms::owner_read | perms::owner_write);
    std::string error;
    if (through_keyword) {
      // No one has read the account yet in this pass, so the move must happen as part of rewriting
      // the settings for the keyword.
      ASSERT_TRUE(admin::set_keyword(root.path(), admin::SiteKeyword::bulk_billing, "abc123def456", &error)) << error;
    }
    // Before the first read the account file exists only in the keyword pass, which proves that
    // set_keyword moved it by itself. In the other pass it appears with the read below.
    EXPECT_EQ(std::filesystem::exists(root / admin::kAdminAccountFile), through_keyword);
    const auto account = admin::read_admin_account(root.path(), &error);
    ASSERT_TRUE(account) << error;
    EXPECT_EQ(account->password, "Adm1nPwd");
    EXPECT_EQ(std::filesystem::status(root / admin::kAdminAccountFile).permissions(),
              perms::owner_read | perms::owner_write);
    // Both old keys, AdminUser and AdminPassword, contain this text, so one search shows that
    // neither is left behind.
    EXPECT_EQ(text_of(root / admin::kSiteSettingsFile).find("Admin"), std::string::npos);
    const auto settings = admin::read_site_settings(root.path(), &error);
    ASSERT_TRUE(settings) << error;
    // Moving the account must not lose the other entries of the file it is taken from.
    EXPECT_EQ(settings->update_check_password, "Chk1Pwd2");
  }
  // A site without the account's file, nor one to move, says so.
  TempFolder root;
  make_site(root.path());
  std::string error;
  EXPECT_FALSE(admin::read_admin_account(root.path(), &error));
  // The message has to name the missing file, so that a person knows what to supply.
  EXPECT_NE(error.find(admin::kAdminAccountFile), std::string::npos) << error;
}

// The formal notices' settings by work area; a signature entry without
// its place and signatory is left out.
TEST(ProgramSiteTest, TheNoticeSettingsNameTheirWorkAreas) {
  TempFolder root;
  ScopedVariable data_dir("BRENVOX_DATA_DIR", root.path());
  admin::SiteSettings settings = account_settings();
  settings.reduced_notice_areas = {"AREA1", "AREA3"};
  // An entry is made of area, place and signatory with bars between them, so the place may contain
  // a comma. AREA4 has no bars, hence neither place nor signatory, and is dropped without failing
  // the search.
  settings.notice_signatures = {"AREA2|BARI, VIA ROMA 1|DOTT. NERI", "AREA4"};
  std::string error;
  ASSERT_TRUE(admin::write_site_settings(root.path(), settings, &error)) << error;
  const auto site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  EXPECT_EQ(site->reduced_notice_areas, (std::vector<std::string>{"AREA1", "AREA3"}));
  // The size is asserted before element 0 is read, because indexing an empty vector is undefined.
  ASSERT_EQ(site->notice_signatures.size(), 1u);
  EXPECT_EQ(site->notice_signatures[0].area, "AREA2");
  EXPECT_EQ(site->notice_signatures[0].place, "BARI, VIA ROMA 1");
  EXPECT_EQ(site->notice_signatures[0].signatory, "DOTT. NERI");
}

TEST(ProgramSiteTest, ProgramFolderPathsAreUnderTheDataFolder) {
  ProgramSite site;
  site.data_folder = "/srv/tavrel/site";
  // Backslashes become slashes, and exactly one separator stands between folder and path:
  // Help\Tavrel.chm gains one, \Report\logo.jpg keeps its own. A trailing separator stays, and an
  // empty path gives the folder with a slash at its end.
  const std::pair<const char*, const char*> cases[] = {
      {"\\Report\\logo.jpg", "/srv/tavrel/site/Report/logo.jpg"},
      {"\\Report\\", "/srv/tavrel/site/Report/"},
      {"\\Parametriche", "/srv/tavrel/site/Parametriche"},
      {"Help\\Tavrel.chm", "/srv/tavrel/site/Help/Tavrel.chm"},
      {"/Report/Par7.txt", "/srv/tavrel/site/Report/Par7.txt"},
      {"", "/srv/tavrel/site/"},
  };
  for (const auto& [windows_path, expected] : cases)
    EXPECT_EQ(program_path(site, windows_path), expected) << windows_path;
}

TEST(ProgramSiteTest, EachKeywordIsKeptHashedAndMatchedExactly) {
  TempFolder root;
  ScopedVariable data_dir("BRENVOX_DATA_DIR", root.path());
  make_site(root.path());
  std::string error;
  auto site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  // Both hashes are still empty here. An empty typed text must not match an empty hash, or a site
  // without a keyword would open the job to anyone who just confirms.
  for (const std::string* hash : {&site->bulk_keyword_hash, &site->customer_deletion_keyword_hash}) {
    EXPECT_FALSE(keyword_matches(*hash, "")) << "no keyword set: every text is refused";
    EXPECT_FALSE(keyword_matches(*hash, "abc123def456"));
  }

  // The two keywords differ, so the checks at the end can tell whether one was stored or compared
  // in place of the other.
  ASSERT_TRUE(admin::set_keyword(root.path(), admin::SiteKeyword::bulk_billing, "abc123def456", &error)) << error;
  ASSERT_TRUE(admin::set_keyword(root.path(), admin::SiteKeyword::customer_deletion, "zz9988776655", &error))
      << error;
  // The raw file is searched for both keywords, since the settings reader would give only the
  // hashes.
  std::ifstream in(root / admin::kSiteSettingsFile);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("abc123def456"), std::string::npos) << "the keyword is kept in the clear";
  EXPECT_EQ(text.find("zz9988776655"), std::string::npos) << "the keyword is kept in the clear";
  // The site object holds the values of the earlier search, so it is read again to see the new
  // hashes.
  site = find_program_site(&error);
  ASSERT_TRUE(site) << error;
  EXPECT_EQ(site->update_check_password, "Chk1Pwd2") << "the other settings stay";

  // The near misses cover changed case, nothing typed, one character too few or too many, and a
  // blank before or after. The blanks show that the typed text is not trimmed before it is
  // compared.
  const std::pair<const char*, bool> typed[] = {
      {"abc123def456", true},   {"ABC123DEF456", false}, {"Abc123def456", false}, {"", false},
      {"abc123def45", false},   {"abc123def4567", false}, {" abc123def456", false}, {"abc123def456 ", false},
  };
  for (const auto& [text, matches] : typed)
    EXPECT_EQ(keyword_matches(site->bulk_keyword_hash, text), matches) << '"' << text << '"';
  // Each keyword opens only its own job.
  EXPECT_TRUE(keyword_matches(site->customer_deletion_keyword_hash, "zz9988776655"));
  // The hashes are crossed on purpose: a keyword that is right for one job must be refused for the
  // other.
  EXPECT_FALSE(keyword_matches(site->customer_deletion_keyword_hash, "abc123def456"));
  EXPECT_FALSE(keyword_matches(site->bulk_keyword_hash, "zz9988776655"));
}

TEST(ProgramSiteTest, OnlyTwelveDigitsAndLowerCaseLettersCanBeTheKeyword) {
  TempFolder root;
  make_site(root.path());
  // The refused texts are empty, one short with 11 characters, one long with 13, in capitals, or
  // hold a sign, a blank or an accented letter. Those with the sign and the blank have the right
  // length of 12, so only the character can be the reason.
  const char* refused[] = {"", "abc123def45", "abc123def4567", "ABC123DEF456", "abc123def45!", "abc 23def456",
                           "àbc123def456"};
  std::string error;
  for (const char* keyword : refused) {
    // check_keyword answers with a text, and an empty one means that the keyword is accepted.
    EXPECT_NE(admin::check_keyword(keyword), "") << keyword;
    EXPECT_FALSE(admin::set_keyword(root.path(), admin::SiteKeyword::customer_deletion, keyword, &error)) << keyword;
  }
  // After all the refusals the stored hash is still empty, so a refused keyword leaves no trace in
  // the settings.
  EXPECT_EQ(admin::read_site_settings(root.path(), &error)->customer_deletion_keyword_hash, "");
  // The accepted example has twelve characters and touches both ends of each range: 0 and 9, a and
  // z.
  EXPECT_EQ(admin::check_keyword("0123456789az"), "");
}

}  // namespace
}  // namespace tavrel::shell
