// A scratch data folder with one user (op1, password pw1) served over
// loopback TCP by a dataserver running in a thread of the benchmark, named
// "AcquaTcp" in a host file in the working folder; any other host name
// reaches the in-process dataserver over the same folder. With a
// PostgreSQL conninfo the folder keeps its catalog and databases in that
// database. Removed on destruction (the PostgreSQL database stays, with its
// cluster).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "dataserver/server/server_context.h"
#include "dataserver/server/tcp_server.h"

namespace bench {

class ServedDataFolder {
 public:
  explicit ServedDataFolder(const std::string& postgresql_conninfo = {});
  ~ServedDataFolder();
  ServedDataFolder(const ServedDataFolder&) = delete;
  ServedDataFolder& operator=(const ServedDataFolder&) = delete;

  std::string data_dir() const { return (root_ / "data").string(); }
  // Points the sessions made from now on at this folder again, after a
  // later folder took the environment and the working folder.
  void make_current() const;
  dataserver::ServerContext& server() { return *server_; }
  std::uint16_t port() const { return tcp_->port(); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<dataserver::ServerContext> server_;
  std::unique_ptr<dataserver::TcpServer> tcp_;
  int stop_fd_ = -1;
  std::thread serving_;
};

}  // namespace bench
