// Makes and removes a test site (see demo_site.h).
#include "app/testing/demo_site.h"

#include <stdlib.h>

#include <stdexcept>

#include "controls/querycontrol/query_control.h"

namespace tavrel::records::testing {

DemoSite::DemoSite(std::optional<admin::DemoData> demo, const std::vector<std::string>& areas) {
  char pattern[] = "/tmp/tavrel-site-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern;
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(root_);
  setenv("BRENVOX_SYSTEM_DIR", (root_ / "system").c_str(), 1);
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
