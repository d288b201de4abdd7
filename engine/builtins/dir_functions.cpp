#include "engine/builtins/dir_functions.h"

#include <string>

#include "engine/base/files.h"
#include "engine/datetime/convert.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {

namespace {

bool one_path(const ArgList& args, std::string* path) {
  return args.expect(1, 1) && builtin_name_arg(args.first(), path);
}

// Missing files and folders are "file not found"; anything else is a
// system I/O error.
void raise_missing_or_io(SysError error, const char* text) {
  bool missing = error == os::kFileNotFound || error == os::kPathNotFound;
  raise_packed(make_error_word(missing ? err::kFileNotFound : err::kSystemIo, error), text);
}

void raise_io(SysError error, const char* text) {
  raise_packed(make_error_word(err::kSystemIo, error), text);
}

}  // namespace

ValueRecord* builtin_create(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  SysError error = os_file_create(path.c_str());
  // An existing file is fine; an existing folder is no file at all.
  if (error == os::kAlreadyExists && os_path_is_folder(path.c_str())) error = os::kAccessDenied;
  if (error != 0 && error != os::kAlreadyExists) raise_io(error, path.c_str());
  return nullptr;
}

ValueRecord* builtin_delete(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  if (SysError error = os_file_delete(path.c_str())) raise_missing_or_io(error, path.c_str());
  return nullptr;
}

ValueRecord* builtin_rename(ValueListNode* list) {
  ArgList args(list);
  std::string from, to;
  if (!args.expect(2, 2) || !builtin_name_arg(args.at(0), &from) || !builtin_name_arg(args.at(1), &to))
    return nullptr;
  SysError error = os_file_rename(from.c_str(), to.c_str());
  if (error == os::kAlreadyExists) {
    raise_packed(make_error_word(err::kFileAlreadyExists, error), to.c_str());
  } else if (error != 0) {
    raise_missing_or_io(error, from.c_str());
  }
  return nullptr;
}

ValueRecord* builtin_mkdir(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  if (SysError error = os_make_dir(path.c_str())) raise_io(error, path.c_str());
  return nullptr;
}

ValueRecord* builtin_rmdir(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  if (SysError error = os_remove_dir(path.c_str())) raise_io(error, path.c_str());
  return nullptr;
}

ValueRecord* builtin_fileexists(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  return value_new_boolean(os_file_attributes(path.c_str()) ? 1 : 0);
}

ValueRecord* builtin_filestamp(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  SysError error = 0;
  std::int64_t seconds = os_file_timestamp(path.c_str(), &error);
  if (error != 0) {
    raise_missing_or_io(error, nullptr);
    return nullptr;
  }
  // The time as an INTEGER count of seconds, converted to TIMESTAMP.
  std::int32_t clock = static_cast<std::int32_t>(seconds);
  ValueRecord* v = value_new(type_word_of(SC_TIMESTAMP, 8));
  if (v == nullptr) return nullptr;
  std::uint32_t length = 8;
  ErrorCode code = timestamp_from_clock(&length, 0, v->data(), 4, 0,
                                        reinterpret_cast<const std::uint8_t*>(&clock));
  if (code < 0) {
    value_release(v);
    raise_code(code);
    return nullptr;
  }
  return v;
}

ValueRecord* builtin_getcwd(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(0, 0)) return nullptr;
  char buffer[kCurrentDirMax + 1];
  if (SysError error = os_current_dir(buffer, sizeof buffer)) {
    raise_io(error, nullptr);
    return nullptr;
  }
  return new_varchar(buffer, std::char_traits<char>::length(buffer));
}

}  // namespace brenvox
