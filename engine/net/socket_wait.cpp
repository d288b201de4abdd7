// Watch lists and the sliced wait.
#include "engine/net/socket_wait.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/session/engine_state.h"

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
}
void remove(std::vector<int>& list, int socket) { std::erase(list, socket); }

bool poll_lists(int timeout_ms) {
  std::vector<pollfd> fds;
  for (int s : watch_lists().read) fds.push_back({s, POLLIN, 0});
  for (int s : watch_lists().write) fds.push_back({s, POLLOUT, 0});
  return ::poll(fds.data(), fds.size(), timeout_ms) > 0;
}

}  // namespace

void socket_watch(int socket, bool read, bool write) {
  if (read) add(watch_lists().read, socket);
  if (write) add(watch_lists().write, socket);
}

void socket_unwatch(int socket, bool read, bool write) {
  if (read) remove(watch_lists().read, socket);
  if (write) remove(watch_lists().write, socket);
}

bool socket_wait(int ms) {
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

}  // namespace brenvox::net
