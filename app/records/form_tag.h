// The grammar of a data form's Tag: the number of detail grids ("-" for a
// form the generic commands neither search nor save), each grid's column
// count, the key-field indexes and, optionally, the valid-from, valid-to
// and operation-date field indexes:
//
//   P [ "," n(0) "," ... n(P-1) "," ] "|#" k0 [ "#" k1 ... ] "|" [ "#" a ",#" b ",#" c ]
//
// e.g. "0|#0|", "0|#10|#2,#3,#9", "7,11,12,5,9,3,4,11,|#27|#5,#6,#4".
// Numbers read as leading numbers ("-1" is -1, no digits is 0); the tag is
// design data and is read the way the engine always has, without checks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrel::records {

struct FormTag {
  std::int16_t grid_count = 0;  // -1 when the tag begins with "-"
  std::vector<std::int16_t> column_counts;  // one per grid
  std::array<std::int16_t, 4> key_fields{};  // -1 for slots without a key
  std::array<std::int16_t, 3> validity_fields{};  // all 0 without a validity part
  bool validity_present = false;
};

FormTag parse_form_tag(std::string_view tag);

}  // namespace tavrel::records
