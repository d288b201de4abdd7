// One connection at a time, each with a read time limit; enough for tests.
#include "launcher/tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace brenvox::gavrotti::testing {
namespace {

// Serves fixed replies on a loopback port from a single background thread. The constructor binds,
// listens and starts the thread; serve accepts one client at a time and answer reads the request
// head, records the path and sends the matching route. Test threads change routes and read the
// request list while the server runs, so both are guarded by one mutex. The short poll interval is
// what lets the loop notice the stop flag and the deadline while no client connects.
constexpr int kPollMilliseconds = 50;
constexpr int kReadMilliseconds = 5000;
constexpr std::size_t kMaxRequestBytes = 16 * 1024;

// Asks for port 0, which makes the kernel pick a free one, and reads the choice back with
// getsockname. Tests running side by side thus don't compete for a fixed port. Throws if any step
// fails.
int bound_socket(int* port) {
  // Closed on exec, so programs started by a test don't inherit the socket and keep the port
  // occupied.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot bind a socket on 127.0.0.1");
  *port = ntohs(address.sin_port);
  return fd;
}

const char* status_text(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Error";
  }
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // hung up into an error here; otherwise SIGPIPE would end the whole test program.
    ssize_t count = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::chrono::seconds time_limit)
    : deadline_(std::chrono::steady_clock::now() + time_limit) {
  listener_ = bound_socket(&port_);
  if (::listen(listener_, 16) != 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  // Started last, when the socket is already listening: serve uses the listener at once, and a
  // client connecting right after construction is queued.
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The flag, the join and the close must stay in this order, since the thread polls and accepts
  // on the listener until it ends. An idle server stops within about 50 ms; one waiting for a
  // client's bytes can take up to 5 s.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::set_route(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::string LocalHttpServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LocalHttpServer::requests() const {
  // The list is copied under the lock, so the caller can go through it while requests still
  // arrive.
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::serve() {
  while (!stopping_ && std::chrono::steady_clock::now() < deadline_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void LocalHttpServer::answer(int client) {
  std::string request;
  // Reads up to the blank line that ends the request head, since it may arrive in pieces. A client
  // that closes early or stays silent for 5 s gets no reply.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    pollfd readable{client, POLLIN, 0};
    if (::poll(&readable, 1, kReadMilliseconds) <= 0) return;
    char buffer[4096];
    ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) return;
    request.append(buffer, static_cast<std::size_t>(count));
  }
  // "GET /path HTTP/1.1"
  auto first_blank = request.find(' ');
  // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the path is the 2 characters from position
  // 4, "/a". The method itself is not checked.
  auto second_blank = request.find(' ', first_blank + 1);
  std::string path = request.substr(first_blank + 1, second_blank - first_blank - 1);

  Route route{404, "not found\n", ""};
  {
    // The route is copied and the lock released before sending, so a slow client doesn't hold up
    // set_route. Paths without a route are recorded as well.
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
    if (auto found = routes_.find(path); found != routes_.end()) route = found->second;
  }
  // Content-Length lets the client tell a complete body from a cut one, and Connection: close
  // matches serve, which closes after a single reply.
  std::string reply = "HTTP/1.1 " + std::to_string(route.status) + " " + status_text(route.status) +
                      "\r\nContent-Length: " + std::to_string(route.body.size()) +
                      "\r\nConnection: close\r\n";
  if (!route.location.empty()) reply += "Location: " + route.location + "\r\n";
  send_all(client, reply + "\r\n" + route.body);
}

int unused_local_port() {
  int port = 0;
  int fd = bound_socket(&port);
  ::close(fd);  // bound but never listening, then released
  return port;
}

}  // namespace brenvox::gavrotti::testing
