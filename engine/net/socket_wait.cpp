// Watch lists and the sliced wait.
#include "engine/net/socket_wait.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/session/engine_state.h"
#include "platform/os/spinning_poll.h"

namespace brenvox::net {
namespace {

// Short slices during the first five seconds keep latency low; longer ones
// after that keep the cost low.
constexpr int kFineSliceMs = 10;
constexpr int kCoarseSliceMs = 100;
constexpr int kFineBudgetMs = 5000;

}  // namespace

// The sockets the wait watches, held by the engine state from first use.
struct SocketWatchLists {
  std::vector<int> read;
  std::vector<int> write;
  // The last wait's poll entries with what it saw; fresh until a driver
  // takes them or the lists change.
  std::vector<pollfd> seen;
  bool seen_fresh = false;
  // Until then the wait looks without sleeping: a request has just gone out.
  SpinClock::time_point spin_until{};
  SpinLook* look = nullptr;
  SpinLook* taker = nullptr;
};

namespace {

SocketWatchLists& watch_lists() {
  SocketWatchLists*& state = engine().socket_watch;
  if (!state) state = new SocketWatchLists;
  return *state;
}

void add(std::vector<int>& list, int socket) {
  if (list.size() < kMaxWatchedSockets && std::find(list.begin(), list.end(), socket) == list.end())
    list.push_back(socket);
  watch_lists().seen_fresh = false;
}
void remove(std::vector<int>& list, int socket) {
  std::erase(list, socket);
  watch_lists().seen_fresh = false;
}

bool poll_lists(int timeout_ms) {
  SocketWatchLists& lists = watch_lists();
  lists.seen.clear();
  for (int s : lists.read) lists.seen.push_back({s, POLLIN, 0});
  for (int s : lists.write) lists.seen.push_back({s, POLLOUT, 0});
  SpinLook* look = lists.look;
  if (!look && lists.taker && lists.write.empty() && lists.read.size() == 1 && lists.taker->fd() == lists.read[0])
    look = lists.taker;
  const int ready = poll_spinning_first(lists.seen.data(), lists.seen.size(), lists.spin_until, timeout_ms, look);
  lists.seen_fresh = ready >= 0;
  return ready > 0;
}

// What the last wait saw of one socket for the events asked; false when it
// did not watch the socket for all of them.
bool seen_events(const std::vector<pollfd>& seen, int socket, short asked, short* revents) {
  short covered = 0;
  for (const pollfd& p : seen) {
    if (p.fd != socket) continue;
    covered = static_cast<short>(covered | p.events);
    *revents = static_cast<short>(*revents | (p.revents & (asked | POLLHUP | POLLERR | POLLNVAL)));
  }
  // A socket watched for nothing is not in the wait's look at all.
  return asked != 0 && (covered & asked) == asked;
}

}  // namespace

void socket_watch(int socket, bool read, bool write) {
  if (read) add(watch_lists().read, socket);
  if (write) add(watch_lists().write, socket);
}

void socket_watch_look(SpinLook* look) { watch_lists().look = look; }

void socket_watch_taker(SpinLook* taker) { watch_lists().taker = taker; }

void socket_expect_reply() { watch_lists().spin_until = SpinClock::now() + kReplySpin; }

void socket_unwatch(int socket, bool read, bool write) {
  if (read) remove(watch_lists().read, socket);
  if (write) remove(watch_lists().write, socket);
}

bool socket_wait(int ms) {
  watch_lists().seen_fresh = false;
  if (ms <= 0) {
    sched_yield();
    return false;
  }
  if (watch_lists().read.empty() && watch_lists().write.empty()) {
    usleep(static_cast<useconds_t>(ms) * 1000);
    return false;
  }
  // A timed poll returns at once for a socket that is ready already: no
  // untimed look first, which would cost a system call on every wait.
  int fine_budget = std::min(ms, kFineBudgetMs);
  while (ms > 0) {
    int slice = fine_budget > 0 ? kFineSliceMs : kCoarseSliceMs;
    if (fine_budget > 0) fine_budget -= kFineSliceMs;
    slice = std::min(slice, ms);
    ms -= slice;
    if (poll_lists(slice)) return true;
  }
  return false;
}

bool take_wait_events(std::span<pollfd> fds) {
  SocketWatchLists& lists = watch_lists();
  if (!lists.seen_fresh) return false;
  lists.seen_fresh = false;
  for (pollfd& p : fds) {
    p.revents = 0;
    if (!seen_events(lists.seen, p.fd, p.events, &p.revents)) return false;
  }
  return true;
}

}  // namespace brenvox::net
