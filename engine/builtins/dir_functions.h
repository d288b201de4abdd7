// Built-ins that manage files and directories by path: create, delete,
// rename, make and remove directories, existence, last-write time and the
// current directory.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

constexpr std::size_t kCurrentDirMax = 1024;

ValueRecord* builtin_create(ValueListNode* args);
ValueRecord* builtin_delete(ValueListNode* args);
ValueRecord* builtin_rename(ValueListNode* args);
ValueRecord* builtin_mkdir(ValueListNode* args);
ValueRecord* builtin_rmdir(ValueListNode* args);
ValueRecord* builtin_fileexists(ValueListNode* args);
ValueRecord* builtin_filestamp(ValueListNode* args);
ValueRecord* builtin_getcwd(ValueListNode* args);
// A CURSOR over the entries of a directory: name, isfile, created,
// modified, permission.
ValueRecord* builtin_listdir(ValueListNode* args);

}  // namespace brenvox
