/*
 * Carries out file and folder operations and reports system failures as packed error words that
 * join an engine code with the system's own. The simple operations share one path: take ownership
 * of the list, read the names, call an os_ routine, and return null whether or not an error was
 * raised, since they have no result. The queries return a boolean, a timestamp or a text. The
 * directory listing lays out a set of columns, builds one row image per entry in that layout and
 * hands both to a local cursor, whose handle is the result.
 */
#include "engine/builtins/dir_functions.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dir_listing.h"
#include "engine/base/files.h"
#include "engine/cursors/cursor_state.h"
#include "engine/datetime/convert.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/litcalc.h"

namespace brenvox {

namespace {

bool one_path(const ArgList& args, std::string* path) {
  // The count is checked first, so a surplus argument is refused before the path is read.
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
  if (error == os::kAlreadyExists && os_path_is_folder(path.c_str())) error = os::kIsDirectory;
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
  std::int32_t replace = 0;
  // The third argument is read only when it is there; with two arguments replace stays 0 and a
  // plain rename is made.
  if (!args.expect(2, 3) || !builtin_name_arg(args.at(0), &from) || !builtin_name_arg(args.at(1), &to) ||
      (args.count() == 3 && !builtin_int_arg(args.at(2), &replace)))
    return nullptr;
  // A third argument not 0 puts a new file in the place of an old one in
  // one step; a target that is not a regular file is refused, naming it.
  SysError error =
      replace != 0 ? os_file_replace(from.c_str(), to.c_str()) : os_file_rename(from.c_str(), to.c_str());
  // The error text names the path concerned: the target when it exists or is refused, otherwise
  // the source.
  if (error == os::kAlreadyExists) {
    raise_packed(make_error_word(err::kFileAlreadyExists, error), to.c_str());
  } else if (replace != 0 && error == os::kAccessDenied) {
    raise_io(error, to.c_str());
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
  // Attributes of 0 count as absent, and no error is raised for them.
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
  // The conversion writes its 8 bytes straight into this value, so it has to exist first.
  ValueRecord* v = value_new(type_word_of(SC_TIMESTAMP, 8));
  if (v == nullptr) return nullptr;
  std::uint32_t length = 8;
  ErrorCode code = timestamp_from_clock(&length, 0, v->data(), 4, 0,
                                        reinterpret_cast<const std::uint8_t*>(&clock));
  if (code < 0) {
    // Nothing else owns the value yet, so it is released here before the error goes out.
    value_release(v);
    raise_code(code);
    return nullptr;
  }
  return v;
}

ValueRecord* builtin_getcwd(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(0, 0)) return nullptr;
  // One byte more than the longest path, for the closing zero.
  char buffer[kCurrentDirMax + 1];
  if (SysError error = os_current_dir(buffer, sizeof buffer)) {
    raise_io(error, nullptr);
    return nullptr;
  }
  return new_varchar(buffer, std::char_traits<char>::length(buffer));
}

namespace {

// The columns of a directory listing's rows.
enum ListingColumn { kEntryName, kIsFile, kCreated, kModified, kPermission, kListingColumns };
// Entry names are cut to this many bytes; the text columns are 2 bytes wider to hold the count.
constexpr std::uint32_t kListingTextMax = 64;

// Both arrays follow the order of ListingColumn, so a new column needs an entry in the enum and in
// each array. The offsets are not set here; compute_row_layout fills them in.
std::vector<ColumnDescriptor> listing_columns() {
  static const char* const kNames[kListingColumns] = {"name", "isfile", "created", "modified", "permission"};
  const TypeWord text = type_word_of(SC_VARCHAR, kListingTextMax + 2);
  const TypeWord types[kListingColumns] = {text, type_word_of(SC_BOOLEAN, 1), type_word_of(SC_TIMESTAMP, 8),
                                           type_word_of(SC_TIMESTAMP, 8), text};
  std::vector<ColumnDescriptor> columns(kListingColumns);
  for (int i = 0; i < kListingColumns; ++i) {
    str_copy_bounded(sizeof columns[i].name, columns[i].name, kNames[i]);
    columns[i].type = types[i];
  }
  return columns;
}

// One row: the entry's name, whether it is a file, and its last-write
// time; no creation time or permission text is known here, so those are
// NULL.
std::vector<std::uint8_t> listing_row(const std::vector<ColumnDescriptor>& columns, std::uint32_t row_length,
                                      const char* name, int is_file, std::int64_t time) {
  // Starting from zeros makes every column not NULL until its null byte is set to 1.
  std::vector<std::uint8_t> row(row_length, 0);
  const auto n = static_cast<std::uint16_t>(str_length_bounded(name, kListingTextMax));
  set_counted_length(row.data() + columns[kEntryName].data_offset, n);
  std::memcpy(row.data() + columns[kEntryName].data_offset + 2, name, n);
  row[columns[kIsFile].data_offset] = is_file ? 1 : 0;
  row[columns[kCreated].null_offset] = 1;
  row[columns[kPermission].null_offset] = 1;
  const auto seconds = static_cast<std::int32_t>(time);
  std::uint32_t length = type_length(columns[kModified].type);
  // A time of 0 counts as unknown, and so does one that does not survive the cut to 32 bits:
  // 4294967297 would become 1, the comparison fails and the column is NULL.
  const bool known = time != 0 && seconds == time &&
                     timestamp_from_clock(&length, 0, row.data() + columns[kModified].data_offset, sizeof seconds, 0,
                                          reinterpret_cast<const std::uint8_t*>(&seconds)) == 0;
  // A failed conversion costs only this field; the row is still delivered.
  if (!known) row[columns[kModified].null_offset] = 1;
  return row;
}

}  // namespace

ValueRecord* builtin_listdir(ValueListNode* list) {
  ArgList args(list);
  std::string path;
  if (!one_path(args, &path)) return nullptr;
  std::vector<ColumnDescriptor> columns = listing_columns();
  // Sets the offsets that listing_row writes through, so it has to run before the first row is
  // built.
  const std::uint32_t row_length = compute_row_layout(kListingColumns, columns.data());
  DirListing listing;
  if (SysError error = dir_open(path.c_str(), &listing, kDirWriteTimes)) {
    raise_io(error, path.c_str());
    return nullptr;
  }
  std::vector<std::vector<std::uint8_t>> rows;
  char name[kDirNameMax + 1];
  int is_file = 0;
  SysError error = 0;
  for (;;) {
    // Read after the call instead, each name would be paired with the time of the entry that
    // follows it.
    const std::int64_t time = listing.time;  // the time of the entry dir_next delivers
    if (!dir_next(&listing, &is_file, name, sizeof name, &error)) break;
    rows.push_back(listing_row(columns, row_length, name, is_file, time));
  }
  // Closed before the error is tested, so a listing that broke off is closed as well.
  dir_close(&listing);
  // dir_next stops the loop at the end and on a failure alike; only error tells them apart. After
  // a failure the rows gathered so far are dropped.
  if (error) {
    raise_io(error, path.c_str());
    return nullptr;
  }
  ErrorCode code = 0;
  // The columns are moved into the cursor and must not be used after this call.
  CursorState* cursor = cursor_new_local(std::move(columns), row_length, rows, &code);
  if (!cursor) {
    raise_packed(code, path.c_str());
    return nullptr;
  }
  // The value carries only the handle, through which the cursor built-ins find the cursor again.
  return value_new_cursor_ref(cursor->handle);
}

}  // namespace brenvox
