// Folders for tests that run sessions through the client API against a
// served data folder: a fresh data folder, a system folder that
// BRENVOX_SYSTEM_DIR names and a work folder the process runs in (where
// "hosts.cl1" goes). The data folder is served in-process or by a
// "dataserver serve" process over loopback TCP; everything is undone when
// the object goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/tests/server_process.h"

namespace dataserver::testing {

enum class Transport { tcp, inprocess, ipc };

// Names the cases of a suite instantiated over transports: "tcp", "inprocess", "ipc".
std::string transport_test_name(const ::testing::TestParamInfo<Transport>& info);

class ClientFolders {
 public:
  // Until serve() says otherwise, BRENVOX_DATA_DIR names the data folder so
  // the in-process dataserver answers.
  ClientFolders();
  ~ClientFolders();
  ClientFolders(const ClientFolders&) = delete;
  ClientFolders& operator=(const ClientFolders&) = delete;

  // Serves the data folder the given way, with the test verb's replies when
  // asked. Over TCP the server is listed in "hosts.cl1" under each host name
  // and BRENVOX_DATA_DIR is cleared; over ipc the same, the server being
  // published under a name of this process's own. False when the server did
  // not start.
  bool serve(Transport how, bool test_replies = false, const std::vector<std::string>& host_names = {"Acqua"});

  const std::string& dir() const { return data_.dir(); }
  const std::string& root() const { return data_.root(); }
  // The "dataserver serve" process; null while the folder is served in-process.
  ServerProcess* server() const { return server_.get(); }

 private:
  TempDataFolder data_;
  std::filesystem::path old_cwd_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace dataserver::testing
