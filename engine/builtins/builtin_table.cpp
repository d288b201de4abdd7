/*
 * Ties the name of each built-in to its argument pattern and its function in one constant table.
 * builtin_rows hands out the whole table and builtin_find searches the same rows, so registration
 * and lookup cannot disagree. Row pointers and the span refer to static storage and stay valid for
 * the whole run. The argument pattern is plain text: nothing here checks a call against it, and a
 * function gets its argument list as it came.
 */
#include "engine/builtins/builtin_table.h"

#include "engine/base/names.h"
#include "engine/builtins/cursor_functions.h"
#include "engine/builtins/dir_functions.h"
#include "engine/builtins/env_functions.h"
#include "engine/builtins/file_functions.h"
#include "engine/builtins/format.h"
#include "engine/builtins/map_function.h"
#include "engine/builtins/text_functions.h"
#include "engine/builtins/time_functions.h"

namespace brenvox {

namespace {

// A new built-in needs a row here, with the leading $ in its name because lookup compares the
// whole name. Moving a row changes the registration order.
constexpr BuiltinRow kRows[] = {
    {"$substr", "s, n [, m]", builtin_substr},
    {"$locate", "s, p [, n]", builtin_locate},
    {"$left", "s, p [, n]", builtin_left},
    {"$right", "s, p [, n]", builtin_right},
    {"$trim", "s", builtin_trim},
    {"$ltrim", "s", builtin_ltrim},
    {"$rtrim", "s", builtin_rtrim},
    {"$tolower", "s", builtin_tolower},
    {"$toupper", "s", builtin_toupper},
    {"$typeof", "v", builtin_typeof},
    {"$len", "v", builtin_len},
    {"$scale", "v", builtin_scale},
    {"$format", "s [, v ...]", builtin_format},
    {"$now", "", builtin_now},
    {"$yield", "", builtin_yield},
    {"$exists", "s", builtin_exists},
    {"$openreadonly", "s", builtin_openreadonly},
    {"$open", "s", builtin_open},
    {"$close", "h", builtin_close},
    {"$create", "s", builtin_create},
    {"$delete", "s", builtin_delete},
    {"$rename", "s, s [, n]", builtin_rename},
    {"$readline", "h", builtin_readline},
    {"$writeline", "h, s", builtin_writeline},
    {"$write", "h, s [, n]", builtin_write},
    {"$read", "h, n [, m]", builtin_read},
    {"$geteof", "h", builtin_geteof},
    {"$seteof", "h, n", builtin_seteof},
    {"$fileexists", "s", builtin_fileexists},
    {"$filestamp", "s", builtin_filestamp},
    {"$getcwd", "", builtin_getcwd},
    {"$listdir", "s", builtin_listdir},
    {"$map", "s [, v]", builtin_map},
    {"$mkdir", "s", builtin_mkdir},
    {"$rmdir", "s", builtin_rmdir},
    {"$hash", "s", builtin_hash},
    {"$errorstring", "n", builtin_errorstring},
    {"$getenv", "s, n", builtin_getenv},
    {"$putenv", "s, n, s", builtin_putenv},
    {"$cols", "[cur]", builtin_cols},
    {"$rows", "[cur]", builtin_rows},
    {"$currentrow", "[cur]", builtin_currentrow},
    {"$colname", "[cur,] c", builtin_colname},
    {"$coltype", "[cur,] c", builtin_coltype},
    {"$collen", "[cur,] c", builtin_collen},
    {"$colwidth", "[cur,] c", builtin_colwidth},
    {"$colplaces", "[cur,] c", builtin_colplaces},
    {"$deleterow", "[cur]", builtin_deleterow},
    {"$updaterow", "[cur,] c, v ...", builtin_updaterow},
    {"$insertrow", "[cur,] v ...", builtin_insertrow},
};

}  // namespace

std::span<const BuiltinRow> builtin_rows() { return kRows; }

// Scans from the top and stops at the first match, so a second row whose name differs only in case
// would never be reached. "$LEFT" finds the row of $left, while "left" without the $ finds
// nothing.
const BuiltinRow* builtin_find(const char* name) {
  for (const BuiltinRow& row : kRows)
    if (compare_nocase(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace brenvox
