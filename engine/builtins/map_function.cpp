// $map: binds a new local large object to a named file, and optionally
// fills the file from a long value first.
#include "engine/builtins/map_function.h"

#include <algorithm>
#include <vector>

#include "engine/cursors/large_objects.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/litcalc.h"
#include "engine/values/long_descriptor.h"
#include "engine/values/long_values.h"

namespace brenvox {

namespace {

bool is_long(const ValueRecord* v) { return v->storage() == SC_LONGBIN || v->storage() == SC_LONGCHAR; }

// Copies every byte of the long value source into the object: 0 or an error.
ErrorWord copy_into(std::uint32_t handle, const ValueRecord* source, std::uint32_t* written) {
  *written = 0;
  const std::uint32_t length = source->is_null() ? 0 : long_value_length(source);
  std::vector<std::uint8_t> piece(std::min(length, kMapPiece));
  // One write even for no bytes: it empties what the file held before.
  std::uint32_t at = 0;
  do {
    const std::uint32_t n = std::min(kMapPiece, length - at);
    ErrorWord rc = blob_read_part(source->data(), at, n, piece.data());
    if (rc == 0) rc = lob_write_range(handle, at, n, piece.data());
    if (rc != 0) return rc;
    at += n;
  } while (at < length);
  // The file is complete, and free for others to open, when $map returns.
  const ErrorWord rc = lob_flush(handle);
  return rc != 0 ? rc : lob_size(handle, *written);
}

}  // namespace

ValueRecord* builtin_map(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(1, 2)) return nullptr;
  std::string path;
  if (!builtin_name_arg(args.first(), &path)) return nullptr;
  ValueRecord* source = nullptr;  // owned here when converted
  const ValueRecord* content = nullptr;
  if (ValueListNode* second = args.at(1)) {
    if (second->value == nullptr) {
      raise_code(err::kArgumentWithoutValue);
      return nullptr;
    }
    if (is_long(second->value)) {
      content = second->value;
    } else {
      source = value_convert(type_word_of(SC_LONGBIN, kLongDescriptorBytes), value_copy(second->value));
      if (!source) return nullptr;
      content = source;
    }
  }
  ErrorCode error = 0;
  const std::uint32_t handle = lob_create(error);
  ValueRecord* result = handle ? value_new_long(true) : nullptr;
  if (!result) {
    if (handle) lob_release(handle);
    else raise_code(error);
    value_release(source);
    return nullptr;
  }
  // The object's one use is the result's.
  long_descriptor_set_local(result->data(), handle, 0);
  std::uint32_t size = 0;
  ErrorWord rc = lob_bind_file(handle, path, size);
  // Without content the value reads the file as it is; with it the value
  // reports the bytes written into the file.
  if (rc == 0 && content) rc = copy_into(handle, content, &size);
  value_release(source);
  if (rc != 0) {
    value_free(result);
    raise_packed(rc, path.c_str());
    return nullptr;
  }
  set_long_descriptor_length(result->data(), size);
  return result;
}

}  // namespace brenvox
