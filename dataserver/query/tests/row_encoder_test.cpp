// Backend values into stored DAL values: exact decimals from whole numbers
// of their last digit, and a real that exact arithmetic overflowed into is
// refused instead of written with its last digits lost; a VARCHAR's
// trailing blanks, zero bytes in DAL, go to the backend as blanks and come
// back as zero bytes within the same count; times with the fraction of a
// second written as either backend writes it, up to the end of a day.
#include "dataserver/query/row_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataserver/query/literal_values.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/datetime/storage.h"
#include "engine/values/bcd.h"
#include "engine/wire/type_word.h"

namespace dataserver::query::row_encoder_test {
namespace {

using namespace brenvox;

TEST(RowEncoder, DecimalsAreExactOrRefused) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  const TypeWord decimal = type_word_of(SC_DECIMAL, 12, 2);
  std::vector<ColumnDescriptor> columns(1);
  columns[0].type = decimal;
  const std::uint32_t row_length = compute_row_layout(1, columns.data());
  struct Case {
    const char* value;
    bool written;
    std::int64_t expected;  // in hundredths
  };
  const Case cases[] = {
      {"1250", true, 1250},
      {"-325", true, -325},
      {"1250.0", true, 1250},                     // a real within the exact range
      {"9223372036854775807 * 2", false, 0},      // the product outgrew 64 bits
      {"9007199254740993.0", false, 0},           // past 2^53
  };
  for (const Case& c : cases) {
    const auto s = db->prepare(std::string("SELECT ") + c.value);
    ASSERT_TRUE(s->ok()) << c.value;
    ASSERT_EQ(s->step(), store::Step::row);
    std::vector<std::uint8_t> row(row_length);
    EXPECT_EQ(encode_row(*s, columns, row.data(), row_length), c.written) << c.value;
    if (c.written) {
      const auto written = static_cast<std::int64_t>(bcd_to_wide(type_length(decimal), row.data() + columns[0].data_offset));
      EXPECT_EQ(written, c.expected) << c.value;
    }
  }
}

TEST(RowEncoder, VarcharTrailingBlanksTravelAsBlanks) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  const TypeWord varchar = type_word_of(SC_VARCHAR, 12);
  std::vector<ColumnDescriptor> columns(1);
  columns[0].type = varchar;
  const std::uint32_t row_length = compute_row_layout(1, columns.data());
  struct Case {
    std::string stored;   // the DAL value's counted bytes
    std::string backend;  // the text the backend gets (UTF-8)
    std::string read;     // the counted bytes read back
  };
  const Case cases[] = {
      {std::string("ab\0\0", 4), "ab  ", std::string("ab\0\0", 4)},
      {std::string("\0\0\0", 3), "   ", std::string("\0\0\0", 3)},
      {"", "", ""},
      {"a b", "a b", "a b"},
      {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},  // only trailing ones
      {std::string("\xE9\0", 2), "\xC3\xA9 ", std::string("\xE9\0", 2)},
      {"ab  ", "ab  ", std::string("ab\0\0", 4)},  // blanks that were never made zero bytes
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> value(type_length(varchar));
    const auto n = static_cast<std::uint16_t>(c.stored.size());
    std::memcpy(value.data(), &n, 2);
    std::memcpy(value.data() + 2, c.stored.data(), n);
    const auto bound = backend_value(varchar, value);
    ASSERT_TRUE(bound) << c.backend;
    EXPECT_EQ(bound->kind, BoundValue::Kind::text);
    EXPECT_EQ(bound->bytes, c.backend);

    const auto s = db->prepare("SELECT ?");
    ASSERT_TRUE(s->ok());
    bind_parameters(*s, {*bound});
    ASSERT_EQ(s->step(), store::Step::row);
    std::vector<std::uint8_t> row(row_length);
    ASSERT_TRUE(encode_row(*s, columns, row.data(), row_length)) << c.backend;
    std::uint16_t count;
    std::memcpy(&count, row.data() + columns[0].data_offset, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.data() + columns[0].data_offset + 2), count), c.read)
        << c.backend;
  }
}

// A VARBIN's counted bytes go to the backend and come back exactly, zero
// bytes at either end included; a count past its field is no value, and a
// backend value longer than its column is refused, not cut.
TEST(RowEncoder, VarbinKeepsItsCountedBytes) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  const TypeWord varbin = type_word_of(SC_VARBINARY, 6);
  std::vector<ColumnDescriptor> columns(1);
  columns[0].type = varbin;
  const std::uint32_t row_length = compute_row_layout(1, columns.data());
  for (const std::string& bytes : {std::string(), std::string("\0", 1), std::string("\xFF"),
                                   std::string("\0\xFF\0\0", 4), std::string("\xFF\0\xFF\0", 4)}) {
    std::vector<std::uint8_t> value(type_length(varbin), 0xAA);  // what follows the count is no part of it
    const auto n = static_cast<std::uint16_t>(bytes.size());
    std::memcpy(value.data(), &n, 2);
    std::memcpy(value.data() + 2, bytes.data(), n);
    const auto bound = backend_value(varbin, value);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->kind, BoundValue::Kind::blob);
    EXPECT_EQ(bound->bytes, bytes);

    const auto s = db->prepare("SELECT ?");
    ASSERT_TRUE(s->ok());
    bind_parameters(*s, {*bound});
    ASSERT_EQ(s->step(), store::Step::row);
    std::vector<std::uint8_t> row(row_length, 0xAA);
    ASSERT_TRUE(encode_row(*s, columns, row.data(), row_length));
    std::vector<std::uint8_t> expected(type_length(varbin), 0);
    std::memcpy(expected.data(), &n, 2);
    std::memcpy(expected.data() + 2, bytes.data(), n);
    EXPECT_EQ(std::vector<std::uint8_t>(row.data() + columns[0].data_offset,
                                        row.data() + columns[0].data_offset + type_length(varbin)),
              expected);
  }

  std::vector<std::uint8_t> overlong(type_length(varbin), 0);
  const std::uint16_t past = 5;
  std::memcpy(overlong.data(), &past, 2);
  EXPECT_FALSE(backend_value(varbin, overlong));

  const auto s = db->prepare("SELECT x'0001020304'");
  ASSERT_EQ(s->step(), store::Step::row);
  std::vector<std::uint8_t> row(row_length);
  EXPECT_FALSE(encode_row(*s, columns, row.data(), row_length));
}

TEST(RowEncoder, TimesKeepTheirHundredthsAndEndAt24) {
  const auto db = sqlite::open_private(nullptr);
  ASSERT_TRUE(db);
  std::vector<ColumnDescriptor> columns(1);
  columns[0].type = type_word_of(SC_TIME, kTimeBytes, 0);
  const std::uint32_t row_length = compute_row_layout(1, columns.data());
  struct Case {
    const char* value;
    bool written;
    int hour, second, hundredths;
  };
  const Case cases[] = {
      {"13:05:07", true, 13, 7, 0},   {"13:05:07.50", true, 13, 7, 50}, {"13:05:07.5", true, 13, 7, 50},
      {"13:05:07.07", true, 13, 7, 7}, {"13:05:07.129", true, 13, 7, 12},  // past the hundredths: dropped
      {"13:05:07.", false, 0, 0, 0},  {"13:05:07.5x", false, 0, 0, 0},  {"13:05:07,50", false, 0, 0, 0},
      // The end of a day is a time; nothing after it is.
      {"24:00:00", true, 24, 0, 0},   {"24:00:00.00", true, 24, 0, 0},  {"24:00:00.01", false, 0, 0, 0},
      {"24:00:01", false, 0, 0, 0},   {"24:01:00", false, 0, 0, 0},     {"25:00:00", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto s = db->prepare("SELECT ?");
    s->bind(1, std::string_view(c.value));
    ASSERT_EQ(s->step(), store::Step::row);
    std::vector<std::uint8_t> row(row_length);
    EXPECT_EQ(encode_row(*s, columns, row.data(), row_length), c.written) << c.value;
    if (c.written) {
      const DateTimeRecord r = time_from_bytes(row.data() + columns[0].data_offset);
      EXPECT_EQ(r.hour, c.hour) << c.value;
      EXPECT_EQ(r.second, c.second) << c.value;
      EXPECT_EQ(r.hundredths, c.hundredths) << c.value;
    }
  }
}

}  // namespace
}  // namespace dataserver::query::row_encoder_test
