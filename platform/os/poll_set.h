// poll(2) over descriptors that mostly stay the same from one call to the
// next, through an epoll set: each is registered once and changed only when
// the events asked of it change, so a wait does no work per descriptor in
// the kernel. Level-triggered, as poll is: what stays ready is reported again.
#pragma once

#include <poll.h>
#include <sys/epoll.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brenvox {

class PollSet {
 public:
  PollSet();
  ~PollSet();
  PollSet(const PollSet&) = delete;
  PollSet& operator=(const PollSet&) = delete;

  // As ::poll(fds, count, timeout_ms): fills every entry's revents and
  // returns how many are set. Negative descriptors are passed over;
  // descriptors of an earlier call that are missing now stop being watched.
  int poll(pollfd* fds, nfds_t count, int timeout_ms);
  // To be called before fd is closed: a descriptor closed while still in
  // the set could go on reporting under a number that a new one then takes.
  void forget(int fd);

 private:
  struct Entry {
    short events;
    std::uint32_t round;
  };
  bool watch(int fd, short events);

  int epoll_fd_;
  std::uint32_t round_ = 0;
  std::unordered_map<int, Entry> watched_;
  std::unordered_map<int, nfds_t> position_;
  std::vector<int> stale_;
  std::vector<epoll_event> events_;
};

}  // namespace brenvox
