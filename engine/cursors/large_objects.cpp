// The large-object store (interface only for now).
#include "engine/cursors/large_objects.h"

namespace brenvox {

std::uint32_t lob_create(ErrorCode& error) {
  error = err::kNotImplemented;
  return 0;
}
void lob_add_use(std::uint32_t) {}
void lob_release(std::uint32_t) {}
ErrorWord lob_write_range(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
  return kLobInvalidHandle;
}
ErrorWord lob_read_range(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t*) { return kLobInvalidHandle; }
ErrorWord lob_write(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return kLobInvalidHandle; }
ErrorWord lob_read(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t*) { return kLobInvalidHandle; }
ErrorWord lob_bind_file(std::uint32_t, const std::string&, std::uint32_t& size) {
  size = 0;
  return 0;
}
ErrorWord lob_size(std::uint32_t, std::uint32_t& size) {
  size = 0;
  return kLobInvalidHandle;
}
void install_large_object_hooks() {}
void lob_close_all() {}
void lob_reset_slots() {}
std::uint32_t lob_object_count() { return 0; }
int lob_open_file_count() { return 0; }
int lob_open_file_limit() { return kLobFileSlots; }
void lob_set_open_file_limit(int) {}
std::string lob_private_folder() { return {}; }

}  // namespace brenvox
