// Owner-only POSIX shared-memory objects.
#include "platform/shm/shared_object.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace brenvox::shm {
namespace {

constexpr mode_t kOwnerOnly = 0600;

int map_fd(int fd, std::size_t size, SharedMapping* out) {
  // The mapping outlives the descriptor, so both callers close theirs right after this.
  void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) return errno;
  *out = SharedMapping(base, size);
  return 0;
}

}  // namespace

// The source is left null with size zero, so its destructor unmaps nothing.
SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
  // Assigning to itself would otherwise unmap the memory it is about to keep.
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedMapping::unmap() {
  // The fields are cleared afterwards, so a repeated call or the destructor does nothing more.
  if (base_) ::munmap(base_, size_);
  base_ = nullptr;
  size_ = 0;
}

std::string private_object_name(const std::string& base) {
  // The base "ring" for user 1000 gives "/ring.1000".
  return "/" + base + "." + std::to_string(::geteuid());
}

int create_shared_object(const std::string& name, std::size_t size, SharedMapping* out) {
  // O_EXCL makes a taken name fail here, before the unlink below could remove somebody else's
  // object.
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return errno;
  // The umask may have taken bits away, never added them; set them exactly.
  int rc = ::fchmod(fd, kOwnerOnly) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
  if (rc == 0) rc = map_fd(fd, size, out);
  ::close(fd);
  // This call made the name, so a half-made object is taken away again and a later create does not
  // meet EEXIST.
  if (rc != 0) ::shm_unlink(name.c_str());
  return rc;
}

int open_shared_object(const std::string& name, std::size_t size, SharedMapping* out) {
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  struct stat st {};
  int rc = ::fstat(fd, &st) == 0 ? 0 : errno;
  // Owner, mode and size are read from the open descriptor, so they describe the very object that
  // is mapped.
  if (rc == 0 && (st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0)) rc = EACCES;
  // An object not yet sized by its creator has size 0 and is refused here; touching pages past an
  // object's end would raise SIGBUS.
  if (rc == 0 && st.st_size != static_cast<off_t>(size)) rc = EINVAL;
  if (rc == 0) rc = map_fd(fd, size, out);
  ::close(fd);
  return rc;
}

void remove_shared_object(const std::string& name) { ::shm_unlink(name.c_str()); }

}  // namespace brenvox::shm
