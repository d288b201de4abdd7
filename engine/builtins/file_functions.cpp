#include "engine/builtins/file_functions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/paths.h"
#include "engine/base/wellknown_files.h"
#include "engine/builtins/builtin_host.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {

namespace {

// What a file function reads after the handle.
enum Want : unsigned {
  kText = 1,      // a text or bytes (trailing blanks restored)
  kNumber = 2,    // an integer
  kOptional = 4,  // then an optional integer
};

struct FileArgs {
  BufferedFile* file = nullptr;
  int handle = -1;
  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;
  std::int32_t number = 0;
  std::int32_t optional = 0;
  bool has_optional = false;
};

// The handle and what follows it; false after a raised error.
bool file_args(const ArgList& args, unsigned want, FileArgs* out) {
  std::int32_t handle = 0;
  if (!builtin_int_arg(args.first(), &handle)) return false;
  ValueListNode* next = args.first()->next;
  if (want & kText) {
    int binary = 1;
    out->bytes = builtin_text_arg(next, &out->length, true, &binary);
    if (out->bytes == nullptr) return false;
    next = next->next;
  } else if (want & kNumber) {
    if (!builtin_int_arg(next, &out->number)) return false;
    next = next->next;
  }
  if ((want & kOptional) && next != nullptr) {
    if (!builtin_int_arg(next, &out->optional)) return false;
    out->has_optional = true;
    next = next->next;
  }
  if (next != nullptr) {
    raise_code(err::kIncorrectParameterCount);
    return false;
  }
  out->file = host_file_slots().at(handle);
  if (out->file == nullptr) {
    raise_code(err::kBadFileHandle);
    return false;
  }
  out->handle = handle;
  return true;
}

ValueRecord* open_file(ValueListNode* list, bool read_only) {
  ArgList args(list);
  std::string path;
  if (!args.expect(1, 1) || !builtin_name_arg(args.first(), &path)) return nullptr;
  LocalFileSlots& slots = host_file_slots();
  int slot = slots.first_free();
  if (slot < 0) {
    raise_code(err::kTooManyFilesOpen);
    return nullptr;
  }
  auto file = std::make_unique<BufferedFile>();
  std::size_t leaf = static_cast<std::size_t>(path_file_name(path.c_str()) - path.c_str());
  std::string folder = path.substr(0, leaf);
  if (leaf == path.size()) {  // a folder's path names no file
    raise_packed(make_error_word(err::kFileNotFound, os::kFileNotFound), path.c_str());
    return nullptr;
  }
  if (!file_open(kFileByPath, folder.c_str(), path.c_str() + leaf, file.get(), read_only, false))
    return nullptr;
  slots.slot[slot] = std::move(file);
  return value_new_signed(slot);
}

}  // namespace

ValueRecord* builtin_open(ValueListNode* args) { return open_file(args, false); }
ValueRecord* builtin_openreadonly(ValueListNode* args) { return open_file(args, true); }

ValueRecord* builtin_close(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, 0, &a)) return nullptr;
  // Lines still in the buffer are written now: a failure must not pass
  // unseen. The file is closed and its slot emptied all the same.
  SysError error = file_flush(a.file);
  std::string name = a.file->name;
  file_close(a.file);
  host_file_slots().slot[a.handle].reset();
  if (error != 0) raise_packed(os_error_to_code(error), name.c_str());
  return nullptr;
}

ValueRecord* builtin_readline(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, 0, &a)) return nullptr;
  std::size_t n = 0;
  bool failed = false;
  const char* line = file_read_line(a.file, &n, &failed);
  if (failed) return nullptr;
  if (line == nullptr) return new_null_varchar(0);
  // The line's end: LF, CR (of CR or CR LF), or LF CR.
  if (n > 0 && line[n - 1] == '\r') {
    --n;
    if (n > 0 && line[n - 1] == '\n') --n;
  } else if (n > 0 && line[n - 1] == '\n') {
    --n;
  }
  // As a block read, a line gives at most what a text holds; the rest of
  // the line is passed over, and the next call reads the next line.
  return new_varchar(line, std::min(n, kMaxCountedText));
}

ValueRecord* builtin_writeline(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, kText, &a)) return nullptr;
  file_write_line(a.file, a.bytes, a.length);
  return nullptr;
}

ValueRecord* builtin_write(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, kText | kOptional, &a)) return nullptr;
  std::int64_t position = a.has_optional ? std::int64_t{a.optional} - 1 : -1;
  file_write_at(a.file, a.bytes, static_cast<std::uint32_t>(a.length), position);
  return nullptr;
}

ValueRecord* builtin_read(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, kNumber | kOptional, &a)) return nullptr;
  if (a.number < 1) return value_new_string(SC_VARBINARY, nullptr, 0);
  std::int32_t count = std::min(a.number, kReadMax);
  ValueRecord* v = value_new_string(SC_VARBINARY, nullptr, count);
  if (v == nullptr) return nullptr;
  std::int64_t position = a.has_optional ? std::int64_t{a.optional} - 1 : -1;
  if (!file_read_at(a.file, v->data() + 2, &count, position)) {
    value_release(v);
    return nullptr;
  }
  if (count < 0) {
    v->null = 1;
    set_counted_length(v->data(), 0);
    return v;
  }
  set_counted_length(v->data(), static_cast<std::uint16_t>(count));
  v->data()[2 + count] = 0;
  return v;
}

ValueRecord* builtin_geteof(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  if (!file_args(args, 0, &a)) return nullptr;
  std::int64_t size = file_size(a.file);
  return size < 0 ? nullptr : value_new_signed(static_cast<std::int32_t>(size));
}

ValueRecord* builtin_seteof(ValueListNode* list) {
  ArgList args(list);
  FileArgs a;
  // The size is required: a handle alone names no size.
  if (!args.expect(2, 2) || !file_args(args, kNumber, &a)) return nullptr;
  file_truncate(a.file, static_cast<std::uint32_t>(a.number));
  return nullptr;
}

}  // namespace brenvox
