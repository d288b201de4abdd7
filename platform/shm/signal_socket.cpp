// Datagram-socket signals.
#include "platform/shm/signal_socket.h"

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/shm/lock_files.h"
#include "platform/shm/own_process.h"
#include "platform/shm/process_liveness.h"

namespace brenvox::shm {
namespace {

constexpr std::string_view kSignalPrefix = "HalvernSig";
constexpr int kDrainBatch = 16;

// Built in place: every wake-up makes one.
bool signal_address(std::string_view folder, pid_t pid, sockaddr_un* address) {
  if (folder.empty()) return false;
  char number[16];
  const auto [end, ec] = std::to_chars(number, number + sizeof number, pid);
  if (ec != std::errc()) return false;
  const std::string_view parts[] = {folder, "/", kSignalPrefix, std::string_view(number, end)};
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  if (size >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  char* at = address->sun_path;
  for (std::string_view part : parts) at = std::copy(part.begin(), part.end(), at);
  return true;
}

// The runtime folder of the signals as this thread last found and checked
// it, empty before. It is found once, and again by each open and after each
// failed wake-up, so that no stale name is removed from a folder unchecked
// since; in between it stays the user's and closed to others, as only its
// owner (or root) can change that. A plain array, as wake-ups are still
// sent while the process exits and destroys its objects.
thread_local char known_folder[sizeof(sockaddr_un::sun_path)];

std::string_view remember_folder(const std::string& folder) {
  // A folder too long for any name in it is as good as none.
  if (folder.size() >= sizeof known_folder) {
    known_folder[0] = '\0';
    return {};
  }
  std::memcpy(known_folder, folder.c_str(), folder.size() + 1);
  return known_folder;
}

std::string_view signal_folder() {
  return known_folder[0] ? std::string_view(known_folder) : remember_folder(private_runtime_folder());
}

// One unbound socket per process sends every wake-up, to any peer's name. A
// forked child closes its copy at once, before its own code can reuse the
// number, and makes its own when it first signals.
std::atomic<int> sender{-1};

void close_sender_in_child() {
  const int fd = sender.exchange(-1);
  if (fd >= 0) ::close(fd);
}

// The process's sending socket, or -1 with errno set.
int sender_socket() {
  int fd = sender.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  // Without the handler a forked child could write to whatever reuses the
  // number, so there is then no sender at all.
  static const int fork_handler = pthread_atfork(nullptr, nullptr, close_sender_in_child);
  if (fork_handler != 0) {
    errno = fork_handler;
    return -1;
  }
  fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fd;
  int made = -1;
  // Another thread that made one first wins; this one is not needed.
  if (sender.compare_exchange_strong(made, fd, std::memory_order_acq_rel)) return fd;
  ::close(fd);
  return made;
}

// 0 when the wake-up is set, or already pending; else an errno.
int send_wake(int fd, const sockaddr_un& address) {
  const char wake = 1;
  if (::sendto(fd, &wake, 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 1) return 0;
  // A full queue already holds a wake-up for the owner.
  return errno == EAGAIN ? 0 : errno;
}

// Sockets connected to the signals of the peers this process wakes, so that
// a wake-up costs no look-up of the peer's name. A peer whose signal closed
// refuses the next one, which drops its entry and takes the named way,
// where a stale name is found and removed. Ended peers are never woken
// again to be dropped, so a full table gives up an entry for each new one;
// it stays small, as a server's descriptors are for its clients. Never
// destroyed: wake-ups are still sent while the process exits.
constexpr std::size_t kConnectedPeers = 64;

struct ConnectedPeers {
  std::mutex lock;
  std::unordered_map<pid_t, int> sockets;

  void close_all() {
    for (const auto& [pid, fd] : sockets) ::close(fd);
    sockets.clear();
  }
};

ConnectedPeers& connected_peers() {
  static ConnectedPeers* const peers = [] {
    auto* made = new ConnectedPeers;
    // A forked child closes the parent's connections, as it does the sender.
    ::pthread_atfork([] { connected_peers().lock.lock(); }, [] { connected_peers().lock.unlock(); },
                     [] {
                       connected_peers().close_all();
                       connected_peers().lock.unlock();
                     });
    return made;
  }();
  return *peers;
}

// 0 when the wake-up went through the peer's connected socket (or one is
// already pending); -1 when there is none to use and the named way must try.
int wake_connected(pid_t pid) {
  ConnectedPeers& peers = connected_peers();
  const std::lock_guard<std::mutex> held(peers.lock);
  const char wake = 1;
  if (const auto it = peers.sockets.find(pid); it != peers.sockets.end()) {
    if (::send(it->second, &wake, 1, MSG_DONTWAIT) == 1 || errno == EAGAIN) return 0;
    ::close(it->second);
    peers.sockets.erase(it);
    return -1;
  }
  sockaddr_un address;
  if (!signal_address(signal_folder(), pid, &address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (::send(fd, &wake, 1, MSG_DONTWAIT) != 1 && errno != EAGAIN)) {
    ::close(fd);
    return -1;
  }
  if (peers.sockets.size() >= kConnectedPeers) {
    ::close(peers.sockets.begin()->second);
    peers.sockets.erase(peers.sockets.begin());
  }
  peers.sockets.emplace(pid, fd);
  return 0;
}

// A process killed before it could close its signal leaves the name
// behind. It is stale once its process no longer runs and nothing receives
// on it; a process that runs may be binding its name right now.
bool stale_signal(pid_t pid, const sockaddr_un& address) {
  if (process_alive(pid)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  ::close(fd);
  return refused;
}

// The process number a signal's file name carries, or 0.
pid_t signal_owner(std::string_view name) {
  if (name.substr(0, kSignalPrefix.size()) != kSignalPrefix) return 0;
  name.remove_prefix(kSignalPrefix.size());
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  return ec == std::errc() && end == name.data() + name.size() && pid > 0 ? pid : 0;
}

// Removes the stale signals of ended processes from the runtime folder.
void remove_stale_signals(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = signal_owner(entry->d_name);
    sockaddr_un address;
    if (pid != 0 && signal_address(folder, pid, &address) && stale_signal(pid, address)) ::unlink(address.sun_path);
  }
  ::closedir(dir);
}

}  // namespace

int SignalSocket::open() {
  close();
  sockaddr_un address;
  const pid_t self = own_pid();
  const std::string folder = private_runtime_folder();
  remember_folder(folder);
  if (!signal_address(folder, self, &address)) return ENAMETOOLONG;
  remove_stale_signals(folder);
  // Blocking, for wait(); every other read says it does not wait.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  // A name left by an ended process of the same number is stale.
  ::unlink(address.sun_path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int rc = errno;
    ::close(fd);
    return rc;
  }
  fd_ = fd;
  wait_ms_ = 0;
  owner_ = self;
  path_ = address.sun_path;
  return 0;
}

void SignalSocket::close() {
  if (fd_ < 0) return;
  // A forked child closes its copy without removing the parent's name.
  if (owner_ == own_pid()) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

bool SignalSocket::drain() {
  // One call reads a batch of wake-ups; each is one byte, and what a
  // longer datagram carries more is dropped with it.
  char bytes[kDrainBatch];
  iovec pieces[kDrainBatch];
  mmsghdr messages[kDrainBatch] = {};
  for (int i = 0; i < kDrainBatch; ++i) {
    pieces[i] = iovec{&bytes[i], 1};
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  bool any = false;
  for (;;) {
    const int got = ::recvmmsg(fd_, messages, kDrainBatch, MSG_DONTWAIT, nullptr);
    if (got <= 0) return any;
    any = true;
    if (got < kDrainBatch) return any;
  }
}

bool SignalSocket::wait(int ms) {
  if (fd_ < 0 || ms <= 0) return false;
  if (ms != wait_ms_) {
    const timeval limit{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000};
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0) {
      wait_ms_ = ms;
    } else {
      // Without a time limit a blocking read could sleep for ever.
      pollfd p{fd_, POLLIN, 0};
      char wake;
      return ::poll(&p, 1, ms) == 1 && ::recv(fd_, &wake, 1, MSG_DONTWAIT) >= 0;
    }
  }
  char wake;
  return ::recv(fd_, &wake, 1, 0) >= 0;
}

int set_process_signal(pid_t pid) {
  if (wake_connected(pid) == 0) return 0;
  const int fd = sender_socket();
  if (fd < 0) return errno;
  sockaddr_un address;
  // A failed wake-up is tried once more in the folder checked again, and
  // only there is the name of an ended process removed.
  if (!signal_address(remember_folder(private_runtime_folder()), pid, &address)) return ENAMETOOLONG;
  const int rc = send_wake(fd, address);
  if (rc == ECONNREFUSED && stale_signal(pid, address)) ::unlink(address.sun_path);
  return rc;
}

}  // namespace brenvox::shm
