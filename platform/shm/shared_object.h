// Named shared-memory objects that only their owner may use: created 0600
// with O_EXCL under a name that carries the user id, and opened only after
// their owner, mode and size are checked, so that an object planted by
// another user under the same name is refused.
#pragma once

#include <cstddef>
#include <string>

namespace brenvox::shm {

class SharedMapping {
 public:
  SharedMapping() = default;
  SharedMapping(void* base, std::size_t size) : base_(base), size_(size) {}
  SharedMapping(SharedMapping&& other) noexcept;
  SharedMapping& operator=(SharedMapping&& other) noexcept;
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;
  ~SharedMapping() { unmap(); }

  unsigned char* data() const { return static_cast<unsigned char*>(base_); }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return base_ != nullptr; }
  void unmap();

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// The object name of `base` for the current user: "/base.UID".
std::string private_object_name(const std::string& base);

// Creates a new zero-filled object of `size` bytes and maps it; 0 or an
// errno (EEXIST when the name is taken).
int create_shared_object(const std::string& name, std::size_t size, SharedMapping* out);
// Opens and maps an existing object; 0, ENOENT when there is none, EACCES
// when another user owns it or its mode lets others in, EINVAL when its size
// differs, or another errno.
int open_shared_object(const std::string& name, std::size_t size, SharedMapping* out);
// Removes the name; the memory stays while mapped.
void remove_shared_object(const std::string& name);

}  // namespace brenvox::shm
