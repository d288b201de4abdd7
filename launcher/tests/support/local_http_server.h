// A small HTTP server on 127.0.0.1 for the launcher's tests: it answers GET
// requests from a table of routes, on a thread of its own, and stops by
// itself after a time limit so a test that hangs cannot keep it alive.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brenvox::gavrotti::testing {

struct Route {
  int status = 200;
  std::string body;
  std::string location;  // for a redirect
};

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::chrono::seconds time_limit = std::chrono::seconds(60));
  ~LocalHttpServer();

  // Routes may change between requests; unknown paths answer 404.
  void set_route(const std::string& path, Route route);
  // The site's address, "http://127.0.0.1:PORT".
  std::string address() const;
  // The paths asked for so far, in order.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on: connections are refused.
int unused_local_port();

}  // namespace brenvox::gavrotti::testing
