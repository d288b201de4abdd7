// Reading and making long values through the runtime hooks.
#include "engine/values/long_values.h"

#include <cstring>

#include "engine/values/long_descriptor.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

ErrorWord blob_read_part(const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t length,
                         std::uint8_t* out) {
  if (length == 0) return 0;
  const RuntimeHooks& h = runtime_hooks();
  if (long_descriptor_is_local(descriptor)) {
    if (!h.lob_read_range) return make_error_word(err::kNotImplemented, 0);
    return h.lob_read_range(long_descriptor_handle(descriptor), offset, length, out);
  }
  if (!h.remote_long_read) return make_error_word(err::kNotImplemented, 0);
  return h.remote_long_read(descriptor, offset, length, out);
}

ValueRecord* long_value_from_bytes(bool binary, const std::uint8_t* bytes, std::uint32_t count) {
  const RuntimeHooks& h = runtime_hooks();
  if (!h.lob_create || !h.lob_write_range || !h.lob_release) {
    value_raise(err::kNotImplemented);
    return nullptr;
  }
  ErrorCode error = 0;
  const std::uint32_t handle = h.lob_create(error);
  if (handle == 0) {
    value_raise(error);
    return nullptr;
  }
  const ErrorWord rc = count ? h.lob_write_range(handle, 0, count, bytes) : 0;
  if (rc != 0) {
    h.lob_release(handle);
    value_raise(error_code_of(rc));
    return nullptr;
  }
  ValueRecord* out = value_new_long(binary);
  if (!out) {
    h.lob_release(handle);
    return nullptr;
  }
  // The new object's one use belongs to this value.
  long_descriptor_set_local(out->data(), handle, count);
  return out;
}

std::uint32_t long_value_length(const ValueRecord* v) { return long_descriptor_length(v->data()); }

}  // namespace brenvox
