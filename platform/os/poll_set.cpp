/*
 * Answers poll calls from an epoll set that is kept between them. Each call raises round_,
 * registers or updates the descriptors it is given, stamps them with the round and forgets those
 * left with an older stamp. position_ then leads each reported event back to its place in the
 * caller's array.
 */
#include "platform/os/poll_set.h"

#include <errno.h>
#include <unistd.h>

namespace brenvox {

PollSet::PollSet() : epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

PollSet::~PollSet() {
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

bool PollSet::watch(int fd, short events) {
  epoll_event e{};
  e.events = static_cast<std::uint32_t>(events & (POLLIN | POLLOUT));
  e.data.fd = fd;
  const auto found = watched_.find(fd);
  int op = EPOLL_CTL_ADD;
  if (found != watched_.end()) {
    // Unchanged events need no system call, which is the saving the class exists for.
    if (found->second.events == events) return true;
    op = EPOLL_CTL_MOD;
  }
  if (::epoll_ctl(epoll_fd_, op, fd, &e) != 0) {
    // A number closed without forget() and taken again is a new file.
    if (op == EPOLL_CTL_MOD && errno == ENOENT) op = EPOLL_CTL_ADD;
    else if (op == EPOLL_CTL_ADD && errno == EEXIST) op = EPOLL_CTL_MOD;
    else return false;
    if (::epoll_ctl(epoll_fd_, op, fd, &e) != 0) return false;
  }
  watched_[fd] = Entry{events, round_};
  return true;
}

void PollSet::forget(int fd) {
  if (watched_.erase(fd)) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

int PollSet::poll(pollfd* fds, nfds_t count, int timeout_ms) {
  // Without an epoll descriptor every call falls back to plain poll.
  if (epoll_fd_ < 0) return ::poll(fds, count, timeout_ms);
  ++round_;
  position_.clear();
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].fd < 0) continue;
    // A descriptor that cannot be watched so is looked at by poll itself.
    if (!watch(fds[i].fd, fds[i].events)) return ::poll(fds, count, timeout_ms);
    // watch returns early for unchanged entries without touching their round, so the stamp is set
    // here.
    watched_[fds[i].fd].round = round_;
    position_[fds[i].fd] = i;
  }
  stale_.clear();
  // Collected first, because forget erases from the map this loop walks.
  for (const auto& [fd, entry] : watched_)
    if (entry.round != round_) stale_.push_back(fd);
  for (int fd : stale_) forget(fd);
  // epoll_wait refuses room for zero events, so an empty list still gets one slot and can wait out
  // its timeout.
  events_.resize(count > 0 ? count : 1);
  const int n = ::epoll_wait(epoll_fd_, events_.data(), static_cast<int>(events_.size()), timeout_ms);
  if (n <= 0) return n;
  int ready = 0;
  for (int k = 0; k < n; ++k) {
    const auto at = position_.find(events_[k].data.fd);
    if (at == position_.end()) continue;
    pollfd& p = fds[at->second];
    // epoll's event bits are poll's.
    const short seen = static_cast<short>(events_[k].events & (p.events | POLLERR | POLLHUP));
    if (seen && !p.revents) ++ready;
    p.revents = static_cast<short>(p.revents | seen);
  }
  return ready;
}

}  // namespace brenvox
