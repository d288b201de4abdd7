// Datagram-socket signals.
#include "platform/shm/signal_socket.h"

#include <dirent.h>
#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/shm/lock_files.h"
#include "platform/shm/process_liveness.h"

namespace brenvox::shm {
namespace {

constexpr std::string_view kSignalPrefix = "HalvernSig";

bool signal_address(const std::string& folder, pid_t pid, sockaddr_un* address) {
  if (folder.empty()) return false;
  const std::string path = folder + "/" + std::string(kSignalPrefix) + std::to_string(pid);
  if (path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool signal_address(pid_t pid, sockaddr_un* address) {
  return signal_address(private_runtime_folder(), pid, address);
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
  const pid_t self = ::getpid();
  const std::string folder = private_runtime_folder();
  if (!signal_address(folder, self, &address)) return ENAMETOOLONG;
  remove_stale_signals(folder);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  // A name left by an ended process of the same number is stale.
  ::unlink(address.sun_path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int rc = errno;
    ::close(fd);
    return rc;
  }
  fd_ = fd;
  owner_ = self;
  return 0;
}

void SignalSocket::close() {
  if (fd_ < 0) return;
  sockaddr_un address;
  // A forked child closes its copy without removing the parent's name.
  if (owner_ == ::getpid() && signal_address(owner_, &address)) ::unlink(address.sun_path);
  ::close(fd_);
  fd_ = -1;
}

bool SignalSocket::drain() {
  bool any = false;
  char byte[64];
  while (::recv(fd_, byte, sizeof byte, MSG_DONTWAIT) > 0) any = true;
  return any;
}

int set_process_signal(pid_t pid) {
  sockaddr_un address;
  if (!signal_address(pid, &address)) return ENAMETOOLONG;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const char wake = 1;
  int rc = ::sendto(fd, &wake, 1, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) == 1 ? 0 : errno;
  // A full queue already holds a wake-up for the owner.
  if (rc == EAGAIN) rc = 0;
  if (rc == ECONNREFUSED && stale_signal(pid, address)) ::unlink(address.sun_path);
  ::close(fd);
  return rc;
}

}  // namespace brenvox::shm
