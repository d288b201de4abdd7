// Reading and making long values through the runtime hooks.
#include "engine/values/long_values.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/values/conversion.h"
#include "engine/values/format_params.h"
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

namespace {

// A new local object for a value being made; 0 after raising.
std::uint32_t new_local_object() {
  const RuntimeHooks& h = runtime_hooks();
  if (!h.lob_create || !h.lob_write_range || !h.lob_release) {
    value_raise(err::kNotImplemented);
    return 0;
  }
  ErrorCode error = 0;
  const std::uint32_t handle = h.lob_create(error);
  if (handle == 0) value_raise(error);
  return handle;
}

// The long value that takes over the object's one use; the object is
// released when no value can be made.
ValueRecord* value_of_local_object(bool binary, std::uint32_t handle, std::uint32_t length) {
  ValueRecord* out = value_new_long(binary);
  if (!out) {
    runtime_hooks().lob_release(handle);
    return nullptr;
  }
  long_descriptor_set_local(out->data(), handle, length);
  return out;
}

}  // namespace

ValueRecord* long_value_from_bytes(bool binary, const std::uint8_t* bytes, std::uint32_t count) {
  const RuntimeHooks& h = runtime_hooks();
  const std::uint32_t handle = new_local_object();
  if (handle == 0) return nullptr;
  const ErrorWord rc = count ? h.lob_write_range(handle, 0, count, bytes) : 0;
  if (rc != 0) {
    h.lob_release(handle);
    value_raise(error_code_of(rc));
    return nullptr;
  }
  return value_of_local_object(binary, handle, count);
}

namespace {

// Bytes of long values go through memory in pieces of this size.
constexpr std::uint32_t kLongPiece = 32768;

// Fills a new local long value of `length` bytes piece by piece: each source
// piece of `in_piece` bytes (the last one shorter) is read from `from` and
// turned into output bytes by `transform`.
template <typename Transform>
ValueRecord* long_transform(bool binary, const std::uint8_t* from, std::uint32_t source_length,
                            std::uint32_t length, Transform transform) {
  const RuntimeHooks& h = runtime_hooks();
  const std::uint32_t handle = new_local_object();
  if (handle == 0) return nullptr;
  std::vector<std::uint8_t> in(kLongPiece), out(2 * kLongPiece);
  std::uint32_t written = 0;
  for (std::uint32_t at = 0; at < source_length;) {
    const std::uint32_t n = std::min(kLongPiece, source_length - at);
    ErrorWord rc = blob_read_part(from, at, n, in.data());
    std::uint32_t produced = 0;
    if (rc == 0) {
      const ErrorCode bad = transform(in.data(), n, out.data(), &produced);
      if (bad < 0) rc = make_error_word(bad, 0);
    }
    if (rc == 0) rc = h.lob_write_range(handle, written, produced, out.data());
    if (rc != 0) {
      h.lob_release(handle);
      value_raise(error_code_of(rc));
      return nullptr;
    }
    written += produced;
    at += n;
  }
  return value_of_local_object(binary, handle, length);
}

}  // namespace

ValueRecord* long_value_convert(TypeWord target, ValueRecord* v) {
  const unsigned t = type_storage(target);
  if (!running_format().binary_as_hex || v->null || v->storage() == t) {
    v->type = type_with_storage(v->type, t);
    return v;
  }
  const std::uint32_t length = long_descriptor_length(v->data());
  ValueRecord* out = nullptr;
  if (t == SC_LONGCHAR) {
    if (length > UINT32_MAX / 2) {
      value_raise(err::kSizeOverflowInConversion);
    } else {
      out = long_transform(false, v->data(), length, 2 * length,
                           [](const std::uint8_t* in, std::uint32_t n, std::uint8_t* to, std::uint32_t* made) {
                             *made = 2 * n;
                             return binary_to_hex(made, 0, to, n, 0, in);
                           });
    }
  } else if (length % 2 != 0) {
    value_raise(err::kInvalidHexText);
  } else {
    out = long_transform(true, v->data(), length, length / 2,
                         [](const std::uint8_t* in, std::uint32_t n, std::uint8_t* to, std::uint32_t* made) {
                           *made = n / 2;
                           return hex_to_binary(made, 0, to, n, 0, in);
                         });
  }
  value_release(v);
  return out;
}

std::uint32_t long_value_length(const ValueRecord* v) { return long_descriptor_length(v->data()); }

}  // namespace brenvox
