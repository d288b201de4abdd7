// A dataserver with settings of the test's own, its TCP loop served on a
// thread of the test's process and stopped when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "dataserver/server/server_context.h"
#include "dataserver/server/tcp_server.h"

namespace dataserver::testing {

class ServingThread {
 public:
  ServingThread(const std::string& data_dir, const ServerSettings& settings) {
    std::string error;
    server_ = ServerContext::open(data_dir, settings, &error);
    EXPECT_TRUE(server_) << error;
    if (!server_) return;
    tcp_ = TcpServer::listen(*server_, "127.0.0.1", 0, &error);
    EXPECT_TRUE(tcp_) << error;
    if (!tcp_) return;
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    serving_ = std::thread([this] { tcp_->run(stop_fd_); });
  }
  ~ServingThread() {
    if (serving_.joinable()) {
      const std::uint64_t one = 1;
      EXPECT_EQ(write(stop_fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
      serving_.join();
    }
    if (stop_fd_ >= 0) close(stop_fd_);
  }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

  // 0 when the server did not start.
  std::uint16_t port() const { return tcp_ ? tcp_->port() : 0; }

 private:
  std::unique_ptr<ServerContext> server_;
  std::unique_ptr<TcpServer> tcp_;
  int stop_fd_ = -1;
  std::thread serving_;
};

}  // namespace dataserver::testing
