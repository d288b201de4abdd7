// The TCP listener and its poll loop.
#include "dataserver/server/tcp_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "dataserver/server/ipc_server.h"
#include "dataserver/server/tcp_client.h"
#include "engine/base/error_codes.h"
#include "platform/clock/clock.h"
#include "platform/os/spinning_poll.h"

namespace dataserver {

using namespace brenvox::wire;

namespace {

// How often the loop wakes to drop clients that did not log in in time,
// and to try again the requests that wait for a lock. A lock this server
// releases wakes its waiters at once; the timer is for locks that other
// processes hold.
constexpr int kLoginCheckMs = 1000;
constexpr int kLockRetryMs = 10;
// The stop, listener, ipc and login-check descriptors come before the
// clients' sockets.
constexpr std::size_t kFixedFds = 4;
// A client that logs in sends its login as soon as it has the server's
// greeting, so a connection idle for longer than this is not on its way to
// a login. Only such settled ones give way under the idle limits: a burst
// of clients starting together from one address, or a flood of fresh
// sockets that makes every idle one young, pushes out no one who is about
// to log in.
constexpr std::uint32_t kLoginGraceMs = 1000;

// Resolves host to an IPv4 address; false when it names none.
bool resolve_ipv4(const std::string& host, in_addr* out) {
  if (inet_pton(AF_INET, host.c_str(), out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
  *out = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
  freeaddrinfo(list);
  return true;
}

// Writes a refusal straight away and closes: the client reads the word as
// the reason, or sees the connection lost if the socket is too slow.
void refuse(int fd, brenvox::ErrorCode reason) {
  const std::vector<std::uint8_t> word = acceptance_refusal(brenvox::err::kCategoryTcp, reason);
  std::uint8_t frame[kFrameHeaderBytes + 4];
  write_frame_header(frame, FrameKind::in_band, 4);
  std::memcpy(frame + kFrameHeaderBytes, word.data(), 4);
  [[maybe_unused]] const ssize_t n = ::send(fd, frame, sizeof frame, MSG_NOSIGNAL);
  ::close(fd);
}

}  // namespace

TcpServer::TcpServer(ServerContext& server, int listen_fd, std::uint16_t port)
    : server_(server),
      listen_fd_(listen_fd),
      port_(port),
      login_checks_(server.settings().login_check_threads, server.settings().login_checks_per_address) {}

TcpServer::~TcpServer() {
  clients_.clear();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::unique_ptr<TcpServer> TcpServer::without_listener(ServerContext& server) {
  return std::unique_ptr<TcpServer>(new TcpServer(server, -1, 0));
}

std::unique_ptr<TcpServer> TcpServer::listen(ServerContext& server, const std::string& host, std::uint16_t port,
                                             std::string* error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (!resolve_ipv4(host, &address.sin_addr)) {
    *error = "unknown host " + host;
    return nullptr;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, server.settings().listen_backlog) != 0) {
    *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return std::unique_ptr<TcpServer>(new TcpServer(server, fd, ntohs(address.sin_port)));
}

void TcpServer::accept_clients() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or a client that went before it was taken
    const std::uint32_t address = ntohl(peer.sin_addr.s_addr);
    if (!make_room(address)) {
      refuse(fd, brenvox::err::kNoConnectionsAvailable);
      continue;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto client = std::make_unique<TcpClient>(server_, fd, login_checks_, address);
    client->connection().accept();
    client->write_ready();
    clients_.push_back(std::move(client));
  }
}

// Past the idle limit for one address, or for all, the oldest settled idle
// connection goes (of the newcomer's own address first, else of the address
// that has the most); when every slot is taken the oldest idle one of the
// address that has the most goes, settled or not. The newcomer then gets its
// turn; false when every slot holds a client that has sent its login.
bool TcpServer::make_room(std::uint32_t address) {
  const ServerSettings& settings = server_.settings();
  const std::uint32_t now = brenvox::clock_tick();
  const auto settled = [&](const TcpClient& c) {
    return brenvox::tick_diff(now, c.accepted()) >= static_cast<std::int32_t>(kLoginGraceMs);
  };
  std::map<std::uint32_t, std::size_t> idle, idle_settled;  // by address
  std::size_t settled_total = 0, live = 0;
  for (const auto& c : clients_) {
    if (c->dropped()) continue;
    ++live;
    if (c->connection().login_sent()) continue;
    ++idle[c->peer_address()];
    if (settled(*c)) {
      ++idle_settled[c->peer_address()];
      ++settled_total;
    }
  }
  const auto most = [](const std::map<std::uint32_t, std::size_t>& counts) -> std::optional<std::uint32_t> {
    const auto m = std::max_element(counts.begin(), counts.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    if (m == counts.end() || m->second == 0) return std::nullopt;
    return m->first;
  };
  const bool full = live >= settings.max_connections;
  std::optional<std::uint32_t> from;
  bool only_settled = true;
  if (idle_settled[address] >= settings.max_idle_per_address) {
    from = address;
  } else if (settled_total >= settings.max_idle_connections || full) {
    from = most(idle_settled);
    if (!from && full) {
      from = most(idle);
      only_settled = false;
    }
  }
  if (!from) return !full;
  // clients_ is in the order they came: the first one found is the oldest.
  for (const auto& c : clients_) {
    if (!c->dropped() && c->idle() && c->peer_address() == *from && (!only_settled || settled(*c))) {
      server_.log("connection %u: dropped for a newcomer before it logged in", c->connection().id());
      c->drop();
      return true;
    }
  }
  return !full;
}

void TcpServer::finish_login_checks() {
  login_checks_.take_wake();
  for (auto& c : clients_) c->connection().finish_login_check();
}

void TcpServer::run(int stop_fd, IpcServer* ipc) {
  std::vector<pollfd> fds;
  std::vector<TcpClient*> polled;
  std::vector<ServerConnection*> waiting;
  std::uint64_t releases_seen = server_.lock_releases();
  std::uint32_t next_retry = brenvox::clock_tick();
  // After serving, the same clients' next requests are looked for without
  // sleeping for a moment: a program's requests tend to follow each other.
  brenvox::SpinClock::time_point spin_until{};
  server_.serve_in_loop();
  while (!server_.shutdown_requested()) {
    fds.clear();
    polled.clear();
    bool any_waiting = false;
    fds.push_back({stop_fd, POLLIN, 0});
    // poll passes over negative descriptors: no listener, no ipc.
    fds.push_back({listen_fd_, POLLIN, 0});
    fds.push_back({ipc ? ipc->wake_fd() : -1, POLLIN, 0});
    fds.push_back({login_checks_.wake_fd(), POLLIN, 0});
    if (ipc) {
      waiting.clear();
      ipc->waiting_connections(&waiting);
      any_waiting = any_waiting || !waiting.empty() || ipc->sending();
    }
    for (auto& c : clients_) {
      const bool may_read = c->queued() < server_.settings().max_queued_bytes;
      fds.push_back({c->fd(), static_cast<short>((may_read ? POLLIN : 0) | (c->wants_write() ? POLLOUT : 0)), 0});
      polled.push_back(c.get());
      any_waiting = any_waiting || c->connection().waiting();
    }
    if (brenvox::poll_spinning_first(fds.data(), fds.size(), spin_until, any_waiting ? kLockRetryMs : kLoginCheckMs,
                                     ipc ? ipc->queue_look() : nullptr, nullptr, &poll_set_) < 0) {
      if (errno == EINTR) continue;
      server_.log("poll: %s", std::strerror(errno));
      break;
    }
    if (fds[0].revents) break;
    if (fds[3].revents & POLLIN) finish_login_checks();
    const bool signalled = (fds[2].revents & POLLIN) != 0;
    if (ipc) ipc->serve(signalled);
    bool served = signalled;
    // Waiting requests run again once a lock may have been released here,
    // and at least every kLockRetryMs for locks that other processes hold.
    // They go before anything new, longest waiting first, so that a lock
    // just released passes to those that waited for it longest.
    const std::uint32_t now = brenvox::clock_tick();
    if (server_.lock_releases() != releases_seen || brenvox::tick_reached(now, next_retry)) {
      releases_seen = server_.lock_releases();
      next_retry = now + kLockRetryMs;
      waiting.clear();
      for (TcpClient* c : polled)
        if (c->connection().waiting()) waiting.push_back(&c->connection());
      if (ipc) ipc->waiting_connections(&waiting);
      std::sort(waiting.begin(), waiting.end(), [](const ServerConnection* a, const ServerConnection* b) {
        return brenvox::tick_diff(a->waiting_since(), b->waiting_since()) < 0;
      });
      for (ServerConnection* c : waiting) c->retry_waiting();
      if (ipc) ipc->serve(false);
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      TcpClient* c = polled[i];
      if (c->dropped()) continue;
      const short ev = fds[i + kFixedFds].revents;
      bool keep = true;
      if (ev & POLLIN) served = true;
      if (ev & (POLLIN | POLLHUP | POLLERR)) keep = c->read_ready();
      if (keep && c->wants_write()) keep = c->write_ready();
      if (keep && c->done()) keep = false;
      if (keep && !c->connection().logged_in() && brenvox::tick_reached(brenvox::clock_tick(), c->login_deadline()))
        keep = false;
      if (!keep) c->drop();
    }
    if (served) spin_until = brenvox::SpinClock::now() + brenvox::kReplySpin;
    // Newcomers come after what the clients sent, so that a login that has
    // arrived is read before its connection could look idle to them.
    if (fds[1].revents & POLLIN) accept_clients();
    clients_.remove_if([this](const std::unique_ptr<TcpClient>& c) {
      if (c->dropped()) poll_set_.forget(c->fd());
      return c->dropped();
    });
  }
  if (ipc) ipc->shut_down();
  shut_down();
}

void TcpServer::shut_down() {
  for (auto& c : clients_) {
    c->connection().terminate(brenvox::err::kServerShutdown);
    c->write_ready();
  }
  const std::uint32_t deadline = brenvox::clock_tick() + static_cast<std::uint32_t>(server_.settings().shutdown_flush_ms);
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<TcpClient*> waiting;
    for (auto& c : clients_) {
      if (c->wants_write()) {
        fds.push_back({c->fd(), POLLOUT, 0});
        waiting.push_back(c.get());
      }
    }
    const std::int32_t left = brenvox::tick_diff(deadline, brenvox::clock_tick());
    if (fds.empty() || left <= 0) break;
    if (::poll(fds.data(), fds.size(), left) <= 0) continue;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      TcpClient* c = waiting[i];
      if (fds[i].revents && !c->write_ready())
        clients_.remove_if([c](const std::unique_ptr<TcpClient>& p) { return p.get() == c; });
    }
  }
  clients_.clear();
}

}  // namespace dataserver
