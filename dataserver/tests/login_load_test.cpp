// The dataserver under a hostile load on loopback: 300 sockets that never
// log in, held open and opened again as the server drops them, and 50
// wrong-password logins a second, while 8 clients log in, run SELECTs for
// a second and log in again. Every correct login must succeed, within a
// second plus the time of a few password hashes (a hash is slow on purpose,
// and a login may wait for the checks already running), and the clients'
// queries must go on. The run lasts BRENVOX_LOAD_SECONDS (5 by
// default) and prints its figures.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/accounts/password_hash.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/tests/serving_thread.h"
#include "dataserver/tests/wire_client.h"
#include "engine/wire/login_message.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
using Clock = std::chrono::steady_clock;

constexpr int kIdleSockets = 300;
constexpr int kIdleAddresses = 10;  // 127.0.0.2 and on
constexpr int kWrongLoginsPerSecond = 50;
constexpr const char* kWrongLoginsFrom = "127.0.0.20";
constexpr int kClients = 8;
constexpr auto kSession = std::chrono::seconds(1);
constexpr double kLoginLimitSeconds = 1.0;
// Hashes a login may have to wait for besides its own: the checks running
// when it arrives and those of the other clients ahead of it, on a machine
// with fewer cores than check threads.
constexpr int kHashesALoginMayWaitFor = 4;
// How often the holder of the idle sockets opens again those the server
// dropped.
constexpr auto kIdleReopenPause = std::chrono::milliseconds(50);

// Seconds one password hash takes on this machine, the best of three.
double hash_seconds() {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    [[maybe_unused]] const auto hash = hash_password("pw1");
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

int load_seconds() {
  const char* text = std::getenv("BRENVOX_LOAD_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 5;
}

// A non-blocking connection from a loopback address; -1 when it fails.
int open_from(const std::string& from, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in local{}, server{};
  local.sin_family = server.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::uint8_t> framed(const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> out(kFrameHeaderBytes);
  write_frame_header(out.data(), FrameKind::in_band, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct Figures {
  std::mutex mutex;
  std::vector<double> logins;  // seconds each correct login took
  int failed_logins = 0;
  // How the failed ones failed, for a reader of a failed run.
  int dropped_before_login = 0;
  int unanswered_logins = 0;
  int queries = 0;
  int failed_queries = 0;
  double slowest_query = 0;
  std::atomic<int> idle_opened{0};
  std::atomic<int> wrong_logins{0};
};

// Holds the idle sockets: opens every one that is not open, and every
// pause opens again those the server closed.
void hold_idle_sockets(std::uint16_t port, const std::atomic<bool>& stop, Figures& figures) {
  std::vector<int> fds(kIdleSockets, -1);
  while (!stop) {
    for (int i = 0; i < kIdleSockets; ++i) {
      if (fds[i] >= 0) {
        pollfd p{fds[i], POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
          ::close(fds[i]);
          fds[i] = -1;
        }
      }
      if (fds[i] < 0) {
        fds[i] = open_from("127.0.0." + std::to_string(2 + i % kIdleAddresses), port);
        if (fds[i] >= 0) ++figures.idle_opened;
      }
    }
    std::this_thread::sleep_for(kIdleReopenPause);
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
}

// Sends wrong-password logins at a steady rate, each on a connection of
// its own, closed a second later whatever it was answered.
void send_wrong_logins(std::uint16_t port, const std::atomic<bool>& stop, Figures& figures) {
  const std::vector<std::uint8_t> login = framed(testing::login_message("op1", "wrong"));
  std::deque<std::pair<Clock::time_point, int>> open;
  auto next = Clock::now();
  while (!stop) {
    const int fd = open_from(kWrongLoginsFrom, port);
    if (fd >= 0) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) > 0) {
        [[maybe_unused]] const ssize_t n = ::send(fd, login.data(), login.size(), MSG_NOSIGNAL);
        ++figures.wrong_logins;
      }
      open.emplace_back(Clock::now(), fd);
    }
    while (!open.empty() && Clock::now() - open.front().first > std::chrono::seconds(1)) {
      ::close(open.front().second);
      open.pop_front();
    }
    next += std::chrono::milliseconds(1000 / kWrongLoginsPerSecond);
    std::this_thread::sleep_until(next);
  }
  for (const auto& o : open) ::close(o.second);
}

// A client that logs in, opens the database, runs SELECTs for a while and
// leaves, again and again.
void run_client(std::uint16_t port, const std::atomic<bool>& stop, Figures& figures) {
  while (!stop) {
    testing::WireClient c(port);
    const auto start = Clock::now();
    const bool sent = c.handshake() && c.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1"));
    auto reply = sent ? c.read_frame(3000) : std::nullopt;
    const bool ok = reply && reply->body.size() > kReplyKindOffset - kMessageTransportBytes &&
         reply->body[kReplyKindOffset - kMessageTransportBytes] == static_cast<std::uint8_t>(ReplyKind::done);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    {
      std::lock_guard lock(figures.mutex);
      if (ok) figures.logins.push_back(took);
      else {
        ++figures.failed_logins;
        if (!sent) ++figures.dropped_before_login;
        else if (!reply) ++figures.unanswered_logins;
      }
    }
    if (!ok) continue;
    const auto ask = [&](const std::vector<std::uint8_t>& request) {
      auto r = c.send_frame(FrameKind::in_band, request) ? c.read_frame(3000) : std::nullopt;
      return r ? r->body : std::vector<std::uint8_t>();
    };
    const auto opened = ask(testing::open_request(brenvox::op::kOpenDatabase, "demo", testing::kFirstOpenRoom));
    const std::uint32_t database = opened.empty() ? 0 : testing::reply_word24(opened);
    const auto session_end = Clock::now() + kSession;
    while (Clock::now() < session_end && !stop) {
      std::vector<testing::Item> items;
      items.push_back({0, testing::kName, testing::column(0, testing::kName, testing::char_type(12))});
      const auto query_start = Clock::now();
      std::vector<brenvox::ColumnDescriptor> columns;
      const auto rows = testing::read_rows(
          ask(testing::select_request(testing::holder(testing::project(testing::scan(0), std::move(items)), {1}, database),
                                      4096)),
          &columns);
      const double query_took = std::chrono::duration<double>(Clock::now() - query_start).count();
      std::lock_guard lock(figures.mutex);
      const bool good = rows.error == 0 && rows.rows.size() == 4 && rows.last;
      ++(good ? figures.queries : figures.failed_queries);
      figures.slowest_query = std::max(figures.slowest_query, query_took);
    }
  }
}

TEST(DataserverLoad, CorrectLoginsGoOnUnderIdleSocketsAndWrongPasswords) {
  // The wrong passwords cost what they cost a real server.
  testing::TempDataFolder folder(testing::LoginHash::as_made);
  std::string error;
  ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", testing::kSelectFixture, "op1", &error)) << error;
  const double login_limit = kLoginLimitSeconds + kHashesALoginMayWaitFor * hash_seconds();
  ServerSettings settings;
  settings.log_connections = false;
  testing::ServingThread server(folder.dir(), settings);
  ASSERT_NE(server.port(), 0);

  Figures figures;
  std::atomic<bool> stop_attack{false}, stop_clients{false};
  std::thread idle([&] { hold_idle_sockets(server.port(), stop_attack, figures); });
  std::thread wrong([&] { send_wrong_logins(server.port(), stop_attack, figures); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the attack is in place first
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) clients.emplace_back([&] { run_client(server.port(), stop_clients, figures); });
  const int seconds = load_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stop_clients = true;
  for (std::thread& t : clients) t.join();
  stop_attack = true;
  idle.join();
  wrong.join();

  std::vector<double> logins = figures.logins;
  std::sort(logins.begin(), logins.end());
  ASSERT_FALSE(logins.empty());
  const auto at = [&](double share) { return logins[std::min(logins.size() - 1, static_cast<std::size_t>(share * logins.size()))]; };
  std::printf(
      "load for %d s: %zu correct logins (%d failed: %d dropped before the login, %d unanswered), login time median %.1f ms, 99%% %.1f ms, slowest %.1f ms; "
      "%d queries (%d failed), slowest %.1f ms; %d idle sockets opened, %d of them again after the server dropped them; "
      "%.1f wrong-password logins a second; login limit %.0f ms\n",
      seconds, logins.size(), figures.failed_logins, figures.dropped_before_login, figures.unanswered_logins, at(0.5) * 1000, at(0.99) * 1000, logins.back() * 1000,
      figures.queries, figures.failed_queries, figures.slowest_query * 1000, figures.idle_opened.load(),
      std::max(0, figures.idle_opened.load() - kIdleSockets), static_cast<double>(figures.wrong_logins) / seconds, login_limit * 1000);
  EXPECT_EQ(figures.failed_logins, 0);
  EXPECT_LT(logins.back(), login_limit);
  EXPECT_EQ(figures.failed_queries, 0);
  EXPECT_GE(figures.queries, kClients * seconds);
}

}  // namespace
}  // namespace dataserver
