// The served scratch folder of the dataserver benchmarks.
#include "bench/served/served_data_folder.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dataserver/accounts/user_admin.h"

namespace bench {

// Makes a scratch folder current for the process, fills it and serves it from a thread until
// destruction. The environment and working folder are set before the data folder is made and
// opened. stop_fd_ ties the two ends together: the serving thread runs with it, and the destructor
// writes to it before joining.
ServedDataFolder::ServedDataFolder(const std::string& postgresql_conninfo) {
  char tmpl[] = "/tmp/brenvox-bench-XXXXXX";
  root_ = mkdtemp(tmpl);
  std::filesystem::create_directories(root_ / "system");
  make_current();
  const std::string data = data_dir();
  std::string error;
  const bool made = postgresql_conninfo.empty()
                        ? dataserver::init_data_folder(data, "op1", "pw1", &error)
                        : dataserver::init_postgresql_data_folder(data, "op1", "pw1", postgresql_conninfo, &error);
  if (!made) std::abort();
  dataserver::ServerSettings settings;
  settings.log_connections = false;
  server_ = dataserver::ServerContext::open(data, settings, &error);
  tcp_ = dataserver::TcpServer::listen(*server_, "127.0.0.1", 0, &error);
  if (!server_ || !tcp_) std::abort();
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  serving_ = std::thread([this] { tcp_->run(stop_fd_); });
  // Port 0 above lets the system pick a free port, so this line can be written only once the
  // listener exists.
  std::ofstream(root_ / "hosts.cl1") << "AcquaTcp:tcp:127.0.0.1:" << tcp_->port() << "\n";
}

void ServedDataFolder::make_current() const {
  setenv("BRENVOX_SYSTEM_DIR", (root_ / "system").c_str(), 1);
  setenv("BRENVOX_DATA_DIR", data_dir().c_str(), 1);
  std::filesystem::current_path(root_);
}

ServedDataFolder::~ServedDataFolder() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(stop_fd_, &one, sizeof one);
  // The thread holds stop_fd_, so it has to end before the descriptor is closed.
  serving_.join();
  close(stop_fd_);
  std::filesystem::remove_all(root_);
}

}  // namespace bench
