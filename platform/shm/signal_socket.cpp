// Datagram-socket signals.
#include "platform/shm/signal_socket.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/shm/lock_files.h"

namespace brenvox::shm {
namespace {

bool signal_address(pid_t pid, sockaddr_un* address) {
  const std::string folder = private_runtime_folder();
  if (folder.empty()) return false;
  const std::string path = folder + "/HalvernSig" + std::to_string(pid);
  if (path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

int SignalSocket::open() {
  close();
  sockaddr_un address;
  const pid_t self = ::getpid();
  if (!signal_address(self, &address)) return ENAMETOOLONG;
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
  ::close(fd);
  return rc;
}

}  // namespace brenvox::shm
