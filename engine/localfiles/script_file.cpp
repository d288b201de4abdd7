/*
 * Checks the string values that EXECUTE hands over and loads the script they lead to.
 * expect_string_value turns a CHAR or VARCHAR into a fresh VARCHAR, and execute_location builds a
 * folder path on top of it. read_script_file gathers the lines of an opened file in one string.
 */
#include "engine/localfiles/script_file.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/wellknown_files.h"
#include "engine/localfiles/buffered_file.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

ValueRecord* expect_string_value(ValueRecord* value) {
  if (value == nullptr) return nullptr;
  unsigned code = value->storage();
  if (code != SC_CHAR && code != SC_VARCHAR) {
    value_release(value);
    raise_code(err::kCharTypeExpected);
    return nullptr;
  }
  if (value->is_null() || (code == SC_VARCHAR && counted_length(value->data()) == 0)) {
    value_release(value);
    raise_code(err::kIllegalNullOrEmpty);
    return nullptr;
  }
  // A VARCHAR's bytes follow a two-byte count; a CHAR has no such prefix and takes its length from
  // the value.
  const std::uint8_t* bytes = code == SC_CHAR ? value->data() : value->data() + 2;
  std::int64_t count = code == SC_CHAR ? value->length() : counted_length(value->data());
  // Trailing blanks are zero bytes in a VARCHAR: the text ends before them.
  ValueRecord* text = value_new_string(SC_VARCHAR, reinterpret_cast<const char*>(bytes), count);
  // bytes points into value, so the copy has to exist before this release.
  value_release(value);
  return text;
}

int execute_location(ValueRecord* folder, std::string* out) {
  ValueRecord* text = expect_string_value(folder);
  if (text == nullptr) return 0;
  std::string location = string_value_text(text);
  value_release(text);
  // The limit applies before the separator is added, so 254 characters can become 255.
  if (location.size() > kLocationMax) {
    raise_code(err::kLocationTooLong, "254");
    return 0;
  }
  if (location.empty() || (location.back() != '\\' && location.back() != '/')) location += '\\';
  *out = location;
  return 1;
}

int read_script_file(const char* name, const char* folder, std::string* text) {
  BufferedFile file;
  if (!file_open(kFileScript, folder, name, &file, true, true)) return 0;
  text->clear();
  for (;;) {
    std::size_t length = 0;
    bool failed = false;
    const char* line = file_read_line(&file, &length, &failed);
    // Tested before the null line, which without failed set means the end of the file.
    if (failed) return 0;
    if (line == nullptr) break;
    text->append(line, length);
  }
  return 1;
}

}  // namespace brenvox
