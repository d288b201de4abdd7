// Makes and removes a test site (see demo_site.h).
#include "app/testing/demo_site.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "app/admin/site_settings.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records::testing {

namespace {

namespace fs = std::filesystem;

// Making a site costs seconds (its schema, the demonstration data, every
// account's password hash), and each test case is a process of its own: the
// first process of a test run makes a small site and keeps a copy of it as
// a template, and the later ones with the same program and site copy that.
// The templates of a run are named by the process that started the run
// (ctest), its id and start time, so that a reused id never finds an older
// run's, and they are remade whenever the program is.

// The process's start time in clock ticks since boot; empty when it is gone.
std::string start_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  return field;
}

// The folder of this run's templates, beside the program in the build tree,
// stale runs' folders removed when a new run makes its own; empty when
// there is none.
fs::path run_store() {
  std::error_code ec;
  const fs::path base = fs::read_symlink("/proc/self/exe", ec).parent_path() / "site-templates";
  if (ec) return {};
  fs::create_directories(base, ec);
  const pid_t run = getppid();
  const std::string started = start_time(run);
  if (ec || started.empty()) return {};
  const fs::path store = base / (std::to_string(run) + "-" + started);
  if (fs::create_directory(store, ec)) {
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      const auto dash = name.find('-');
      if (dash == std::string::npos || entry.path() == store) continue;
      const pid_t pid = static_cast<pid_t>(std::atol(name.substr(0, dash).c_str()));
      if (pid > 0 && start_time(pid) != name.substr(dash + 1)) fs::remove_all(entry.path(), ec);
    }
  }
  return fs::is_directory(store, ec) ? store : fs::path();
}

// What makes one template differ from another: the program (remade, it may
// make another site), what the site holds and how its accounts are hashed.
std::string template_key(const std::optional<admin::DemoData>& demo, const std::vector<std::string>& areas,
                         dataserver::testing::LoginHash hash) {
  struct stat st;
  std::string identity;
  if (stat("/proc/self/exe", &st) == 0)
    identity += std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  identity += demo ? "|demo " + std::to_string(demo->customers) + (demo->extras ? " extras" : "") : "|empty";
  for (const std::string& area : areas) identity += "|" + area;
  if (hash == dataserver::testing::LoginHash::as_made) identity += "|hashes as made";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(identity));
  return hex;
}

// Copies the folder tree, leaving out SQLite's shared-memory index, which
// belongs to the processes that have the database open and is made again
// from the write-ahead log, which is copied.
bool copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return false;
  fs::permissions(to, fs::status(from, ec).permissions(), ec);
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory(ec)) {
      if (!copy_tree(entry.path(), target)) return false;
    } else if (entry.path().filename().string().ends_with("-shm")) {
      continue;
    } else if (!fs::copy_file(entry.path(), target, ec)) {
      return false;
    }
  }
  return !ec;
}

// The site's settings name its folder; a copy names its own.
bool move_settings(const fs::path& site, const std::string& from_root, const std::string& to_root) {
  for (const char* name : {"tavrel-site.ini", "tavrel-admin.ini"}) {
    const fs::path file = site / name;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (auto at = text.find(from_root); at != std::string::npos; at = text.find(from_root, at + to_root.size()))
      text.replace(at, from_root.size(), to_root);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  return true;
}

// Gives the site's accounts, whose passwords a test site knows, cheap
// hashes (see cheap_login.h); a site where this fails keeps the hashes it
// was made with.
void cheapen_site_logins(const std::string& dir) {
  std::string error;
  const auto account = admin::read_admin_account(dir, &error);
  const auto settings = admin::read_site_settings(dir, &error);
  if (account && settings)
    dataserver::testing::cheapen_logins(dir, {{DemoSite::kOperator, DemoSite::kPassword},
                                              {account->user, account->password},
                                              {settings->update_check_user, settings->update_check_password}});
}

// Holds an exclusive lock on a file while it lives.
class FileLock {
 public:
  explicit FileLock(const fs::path& file) : fd_(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

DemoSite::DemoSite(std::optional<admin::DemoData> demo, const std::vector<std::string>& areas,
                   dataserver::testing::LoginHash hash) {
  char pattern[] = "/tmp/tavrel-site-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern;
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(root_);
  setenv("BRENVOX_SYSTEM_DIR", (root_ / "system").c_str(), 1);

  // Large sites (benchmarks) are made once per process anyway.
  const bool small = !demo || demo->customers <= demo_data().customers;
  const fs::path store = small ? run_store() : fs::path();
  const fs::path kept = store.empty() ? fs::path() : store / template_key(demo, areas, hash);
  std::optional<FileLock> lock;
  if (!kept.empty()) {
    std::error_code ec;
    if (fs::exists(kept.string() + ".ready", ec) && copy_template(kept)) return;
    // One process of the run makes the site while the others wait for it.
    lock.emplace(kept.string() + ".lock");
    if (lock->held() && fs::exists(kept.string() + ".ready", ec) && copy_template(kept)) return;
  }

  admin::NewSite site;
  site.dir = data_folder();
  site.areas = areas;
  site.demo = demo;
  admin::NewOperator first;
  first.name = kOperator;
  first.password = kPassword;
  std::string error;
  if (!admin::init_site(site, first, &error)) {
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(root_);
    throw std::runtime_error(error);
  }
  if (hash == dataserver::testing::LoginHash::cheap) cheapen_site_logins(data_folder());
  if (lock && lock->held()) keep_template(kept);
}

bool DemoSite::copy_template(const std::filesystem::path& kept) {
  std::error_code ec;
  std::ifstream root_file(kept / "root");
  std::string kept_root;
  const bool copied = std::getline(root_file, kept_root) && copy_tree(kept / "site", root_ / "site") &&
                      copy_tree(kept / "system", root_ / "system") &&
                      move_settings(root_ / "site", kept_root, root_.string());
  if (!copied) {
    // Made afresh instead, from an empty folder.
    fs::remove_all(root_ / "site", ec);
    fs::remove_all(root_ / "system", ec);
    return false;
  }
  // What making the site leaves set: the in-process dataserver serves it.
  setenv("BRENVOX_DATA_DIR", data_folder().c_str(), 1);
  return true;
}

void DemoSite::keep_template(const std::filesystem::path& kept) {
  // Nothing writes the site between its making and this copy: its
  // databases' logs are whole, and are copied with them.
  std::error_code ec;
  const fs::path partial = kept.string() + ".partial";
  fs::remove_all(partial, ec);
  fs::create_directories(partial, ec);
  bool kept_whole = static_cast<bool>(std::ofstream(partial / "root") << root_.string() << '\n');
  kept_whole = kept_whole && copy_tree(root_ / "site", partial / "site") &&
               copy_tree(root_ / "system", partial / "system");
  if (kept_whole) {
    fs::remove_all(kept, ec);
    fs::rename(partial, kept, ec);
    if (!ec) std::ofstream(kept.string() + ".ready").put('\n');
  }
  if (!kept_whole || ec) fs::remove_all(partial, ec);
}

void DemoSite::log_in(brenvox::corvinde::QueryControl& control) {
  control.Host = kHost;
  control.User = kOperator;
  control.Passwd = kPassword;
  control.Database = kArea;
}

DemoSite::~DemoSite() {
  std::filesystem::current_path(old_cwd_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace tavrel::records::testing
