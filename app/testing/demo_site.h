// A site of the main program for tests and benchmarks on the real engine:
// a temporary folder with the engine's system folder, a data folder with the
// database "Utenti" and one work area (with the demonstration data when
// asked) served in-process, and the operator who may use it. The process
// works in the folder while the site lives; everything is removed after.
// One site per process at a time: the engine reads the folders from the
// environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/admin/site_setup.h"
#include "dataserver/server/tests/cheap_login.h"

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::records::testing {

class DemoSite {
 public:
  static constexpr const char* kArea = "AREA1";
  static constexpr const char* kOperator = "mario";
  static constexpr const char* kPassword = "mario1";
  static constexpr const char* kHost = "Acqua";  // no hosts line: the in-process dataserver

  // Throws std::runtime_error when the site cannot be made. The operator
  // may use every work area. Benchmarks keep the accounts' hashes at the
  // server's cost.
  explicit DemoSite(std::optional<admin::DemoData> demo, const std::vector<std::string>& areas = {kArea},
                    dataserver::testing::LoginHash hash = dataserver::testing::LoginHash::cheap);
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  // Gives the control the site's host, operator and work area.
  static void log_in(brenvox::corvinde::QueryControl& control);
  // --demo's data: the hand-made customers and their extras.
  static admin::DemoData demo_data() { return {50, true}; }
  // The site's data folder, where its settings file is.
  std::string data_folder() const { return (root_ / "site").string(); }

 private:
  // A copy of the run's template of this site (see demo_site.cpp); false,
  // with nothing copied, when there is none to copy.
  bool copy_template(const std::filesystem::path& kept);
  void keep_template(const std::filesystem::path& kept);

  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
};

}  // namespace tavrel::records::testing
