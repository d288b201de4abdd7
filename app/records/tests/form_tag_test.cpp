// The Tag grammar of data forms, on the tags the shipped forms carry and on
// the edges of the key and validity parts.
#include "app/records/form_tag.h"

#include <gtest/gtest.h>

namespace tavrel::records {
namespace {

struct TagCase {
  const char* tag;
  std::int16_t grid_count;
  std::vector<std::int16_t> columns;
  std::array<std::int16_t, 4> keys;
  std::array<std::int16_t, 3> validity;
  bool validity_present;
};

TEST(FormTag, ReadsEveryPart) {
  const TagCase cases[] = {
      {"0|#0|", 0, {}, {0, -1, -1, -1}, {0, 0, 0}, false},
      {"0|#11|", 0, {}, {11, -1, -1, -1}, {0, 0, 0}, false},
      {"-1|#0|", -1, {}, {0, -1, -1, -1}, {0, 0, 0}, false},
      {"0|#10|#2,#3,#9", 0, {}, {10, -1, -1, -1}, {2, 3, 9}, true},
      {"1,11,|#0|", 1, {11}, {0, -1, -1, -1}, {0, 0, 0}, false},
      {"1,6,|#43|#2,#3,#42", 1, {6}, {43, -1, -1, -1}, {2, 3, 42}, true},
      {"7,11,12,5,9,3,4,11,|#27|#5,#6,#4", 7, {11, 12, 5, 9, 3, 4, 11}, {27, -1, -1, -1}, {5, 6, 4}, true},
      {"0|#3#7|", 0, {}, {3, 7, -1, -1}, {0, 0, 0}, false},
      {"0|#1#2#3|", 0, {}, {1, 2, 3, -1}, {0, 0, 0}, false},
      // Only the first four keys are read.
      {"0|#1#2#3#4#5|", 0, {}, {1, 2, 3, 4}, {0, 0, 0}, false},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.tag);
    const FormTag tag = parse_form_tag(c.tag);
    EXPECT_EQ(tag.grid_count, c.grid_count);
    EXPECT_EQ(tag.column_counts, c.columns);
    EXPECT_EQ(tag.key_fields, c.keys);
    EXPECT_EQ(tag.validity_fields, c.validity);
    EXPECT_EQ(tag.validity_present, c.validity_present);
  }
}

}  // namespace
}  // namespace tavrel::records
