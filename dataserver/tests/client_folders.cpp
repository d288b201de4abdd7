// Folders and environment for client-API tests against a served data folder.
#include "dataserver/tests/client_folders.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace dataserver::testing {

namespace {
// Points the process's environment and working directory at a temporary tree, and starts a server
// when a test asks for one. The constructor sets the data variable, so the in-process way needs
// little more from serve(). For the other transports serve() starts a server process, writes
// "hosts.cl1" by a relative path into the work folder and then clears the variable. Environment
// and working directory belong to the whole process, so two of these objects alive together would
// overwrite each other's settings.
constexpr const char* kDataDirVariable = "BRENVOX_DATA_DIR";
constexpr const char* kSystemDirVariable = "BRENVOX_SYSTEM_DIR";
constexpr const char* kTestRepliesVariable = "BRENVOX_DATASERVER_TEST_REPLIES";
}  // namespace

std::string transport_test_name(const ::testing::TestParamInfo<Transport>& info) {
  switch (info.param) {
    case Transport::tcp: return "tcp";
    case Transport::inprocess: return "inprocess";
    case Transport::ipc: return "ipc";
  }
  return "unknown";
}

ClientFolders::ClientFolders() {
  std::filesystem::create_directories(root() + "/system");
  std::filesystem::create_directories(root() + "/work");
  setenv(kSystemDirVariable, (root() + "/system").c_str(), 1);
  setenv(kDataDirVariable, dir().c_str(), 1);
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(root() + "/work");
}

ClientFolders::~ClientFolders() {
  // Runs before the members are destroyed, so the process has left the work folder by the time
  // data_ goes.
  std::filesystem::current_path(old_cwd_);
  unsetenv(kTestRepliesVariable);
  unsetenv(kDataDirVariable);
  if (server_) server_->stop();
}

bool ClientFolders::serve(Transport how, bool test_replies, const std::vector<std::string>& host_names) {
  if (how == Transport::inprocess) {
    setenv(kDataDirVariable, dir().c_str(), 1);
    if (test_replies) setenv(kTestRepliesVariable, "1", 1);
    return true;
  }
  std::vector<std::string> options;
  if (test_replies) options.push_back("--test-replies");
  // The process id keeps apart the services of test processes that run at once.
  const std::string service = "Served" + std::to_string(::getpid());
  if (how == Transport::ipc) options.insert(options.end(), {"--ipc", service});
  server_ = std::make_unique<ServerProcess>(dir(), options);
  if (server_->port() == 0) return false;
  std::ofstream hosts("hosts.cl1");
  for (const std::string& name : host_names) {
    if (how == Transport::ipc) hosts << name << ":ipc:\\n" << service << "\n";
    else hosts << name << ":tcp:127.0.0.1:" << server_->port() << "\n";
  }
  // Cleared only after the server has started; a false return leaves the variable set.
  unsetenv(kDataDirVariable);
  return true;
}

}  // namespace dataserver::testing
