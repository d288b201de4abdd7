/*
 * Checks the shared text helpers on strings in memory, with no files and no fixture. Case folding
 * is tested on its own and then through comparing and hashing, which have to agree about equal
 * names. The option reader and the word scanner run over inputs paired with expected values; the
 * scanner keeps its place in one process-wide cursor, so scan sets that cursor before it asks for
 * the first word. The key test builds a TableDescriptor by hand and widens a column set until a
 * key is covered.
 */
#include "engine/base/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvox {
namespace {

TEST(Names, CompareWithoutRegardToCase) {
  EXPECT_EQ(compare_nocase("Select", "SELECT"), 0);
  EXPECT_LT(compare_nocase("abc", "abd"), 0);
  EXPECT_LT(compare_nocase("ab", "abc"), 0);
  EXPECT_GT(compare_nocase("abc", "AB"), 0);
  EXPECT_EQ(compare_nocase("ca\xE8", "CA\xC8"), 0);        // e grave
  EXPECT_EQ(names_differ("\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"), 0);  // s caron, oe, z caron, y diaeresis
  EXPECT_NE(compare_nocase("\x96", "\x84"), 0);             // en dash, low quotation mark
  EXPECT_NE(compare_nocase("\x8A", "\x80"), 0);             // S caron, euro sign
}

TEST(Names, UpperCaseMapIsWindows1252) {
  for (int c = 0; c < 256; ++c) {
    int expected = c;
    if (c >= 'a' && c <= 'z') expected = c - 'a' + 'A';
    // 0xE8 becomes 0xC8, for example. 0xF7 is the division sign and stays as it is, because 0x20
    // below it stands the multiplication sign and not a capital letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) expected = c - 0x20;
    if (c == 0x9A || c == 0x9C || c == 0x9E) expected = c - 0x10;
    // This letter breaks the pattern of its row: subtracting 0x20 would give 0xDF, the sharp s.
    if (c == 0xFF) expected = 0x9F;
    EXPECT_EQ(upper_byte(static_cast<unsigned char>(c)), expected) << std::hex << c;
  }
}

TEST(Names, HashIgnoresCase) {
  EXPECT_EQ(name_hash(""), 0u);
  EXPECT_EQ(name_hash("customer_code"), name_hash("CUSTOMER_CODE"));
  // A single byte has nothing to be mixed with, so its hash is the upper-cased byte itself, 65.
  EXPECT_EQ(name_hash("a"), static_cast<std::uint32_t>('A'));
  // Long names exercise the folding of the top four bits.
  EXPECT_EQ(name_hash("a_rather_long_name_for_hashing"), name_hash("A_RATHER_LONG_NAME_FOR_HASHING"));
  // Each PJW step folds the top four bits back into the lower ones and clears them, so a finished
  // hash stays below 0x10000000.
  EXPECT_EQ(name_hash("a_rather_long_name_for_hashing") & 0xF0000000u, 0u);
}

TEST(Names, BoundedCopies) {
  char name[kNameBuffer];
  copy_name31(name, std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(name), std::string(31, 'x'));

  char buf[8] = "abc";
  // Size 8 leaves room for seven characters: three are there, so four of the five new ones fit.
  str_append_bounded(8, buf, "defgh");
  EXPECT_STREQ(buf, "abcdefg");
  str_append_bounded(8, buf, "z");  // already full
  EXPECT_STREQ(buf, "abcdefg");

  EXPECT_EQ(str_length_bounded("abcdef", 4), 4u);
  EXPECT_EQ(is_system_name("SyStEm"), 1);
  EXPECT_EQ(is_system_name(nullptr), 0);
}

TEST(Names, BackslashOptions) {
  char value[32];
  struct Case {
    const char* text;
    char letter, letter2;
    int found;
    const char* value;
  };
  // The compiler halves the backslashes: "\\d" is the option \d, and "\\\\" is the doubled
  // backslash that stands for one inside a value. The value column is compared only when the
  // option is found.
  const Case cases[] = {
      {"\\r host1 \\D   sales  ", 'd', 0, 1, "sales"},       // capital letter, spaces trimmed
      {"\\d C:\\\\data\\\\x \\u me", 'd', 0, 1, "C:\\data\\x"},  // doubled backslash is one
      {"\\dfirst\\u me", 'd', 0, 1, "first"},                 // a single one ends the value
      {"\\d  \\u x \\d second", 'd', 0, 1, "second"},       // an empty value is passed over
      {"\\r host\r\n\\d sales", 'd', 0, 0, ""},             // the line ends first
      {"\\nsA svc \\n other", 'n', 's', 1, "A svc"},          // two letters
      {"\\n other", 'n', 's', 0, ""},
      {"", 'd', 0, 0, ""},
      {"  whole text\t ", 0, 0, 1, "whole text"},
  };
  for (const auto& c : cases) {
    value[0] = '\0';
    EXPECT_EQ(get_backslash_option(c.text, c.letter, c.letter2, sizeof value, value), c.found)
        << c.text;
    if (c.found) {
      EXPECT_STREQ(value, c.value) << c.text;
    }
  }
  EXPECT_EQ(get_backslash_option(nullptr, 'd', 0, sizeof value, value), 0);
  // A value too long for the buffer is cut to size - 1 characters, here three, and the answer is
  // still 1.
  EXPECT_EQ(get_backslash_option("\\d abcdefgh", 'd', 0, 4, value), 1);
  EXPECT_STREQ(value, "abc");
  EXPECT_EQ(get_backslash_option("\\d x", 'd', 0, 0, nullptr), 1);
}

// Collects the words of a text until the scanner reaches its end, with "<refused>" for a field
// that was passed over. The size may not exceed the 64 bytes of buf; smaller sizes test the
// cutting of long words.
std::vector<std::string> scan(const char* text, int points, int refuse, std::size_t size = 64) {
  std::vector<std::string> words;
  char buf[64];
  set_arg_cursor(text);
  // Bounds the loop, so a cursor that failed to move would give a wrong list and not a hang.
  for (int guard = 0; guard < 20; ++guard) {
    if (next_arg_word(buf, size, points, refuse) == nullptr) {
      // Null has two meanings, and the cursor tells them apart: at the end of the text or line the
      // scan is over, anywhere else a field was refused and more may follow.
      if (get_arg_cursor() == nullptr || *get_arg_cursor() == '\0' ||
          *get_arg_cursor() == '\n' || *get_arg_cursor() == '\r')
        break;
      words.push_back("<refused>");
      continue;
    }
    words.push_back(buf);
  }
  return words;
}

using Words = std::vector<std::string>;

TEST(Names, ArgumentWordScanner) {
  EXPECT_EQ(scan("alpha:beta:gamma", 0, 0), (Words{"alpha", "beta", "gamma"}));
  EXPECT_EQ(scan("\"a:b\":c", 0, 0), (Words{"a:b", "c"}));
  EXPECT_EQ(scan("\"say \\\"hi\\\"\":x", 0, 0), (Words{"say \"hi\"", "x"}));
  EXPECT_EQ(scan("a\\:b:c", 0, 0), (Words{"a\\", "b", "c"}));  // backslash keeps the next char
  EXPECT_EQ(scan("db.owner:t", 1, 0), (Words{"db", "owner", "t"}));
  EXPECT_EQ(scan("db.owner:t", 0, 0), (Words{"db.owner", "t"}));
  EXPECT_EQ(scan("one:two\r\nthree", 0, 0), (Words{"one", "two"}));
  // Two colons in a row enclose an empty word; it is returned as "" and does not end the scan.
  EXPECT_EQ(scan("a::b", 0, 0), (Words{"a", "", "b"}));
  // The second field begins with a blank and then the option. It is refused as a whole, and the
  // next call continues after its colon with "x".
  EXPECT_EQ(scan("name: \\r host:x", 0, 1), (Words{"name", "<refused>", "x"}));
  EXPECT_EQ(scan("name: \\r host:x", 0, 0), (Words{"name", " r host", "x"}));
  // Size 4 keeps "abc"; the rest of that field is skipped and does not come back as a word of its
  // own.
  EXPECT_EQ(scan("abcdef:g", 0, 0, 4), (Words{"abc", "g"}));
  set_arg_cursor(nullptr);
  char buf[8];
  EXPECT_EQ(next_arg_word(buf, sizeof buf, 0, 0), nullptr);
}

TEST(Names, ColumnSetsAndTableKeys) {
  ColumnSet a, b;
  // These columns sit at word edges: 32 is the last bit of words[0], 33 the first of words[1] and
  // 256 the last of words[7].
  for (int c : {1, 32, 33, 256}) column_set_add(&a, c);
  column_set_add(&b, 33);
  column_set_add(&b, 256);
  EXPECT_EQ(bitset_contains(a, b), 1);
  column_set_add(&b, 2);
  EXPECT_EQ(bitset_contains(a, b), 0);
  EXPECT_EQ(bitset_contains(a, ColumnSet{}), 1);

  // Columns 1 to 4, then composite 256 = {2, 3}; a foreign key (kind 2) on 4.
  TableDescriptor table;
  for (std::int16_t n = 1; n <= 4; ++n) table.columns.push_back({n, {}});
  // The four simple columns take indexes 0 to 3, so composite 256 sits at index 4, and 257 would
  // be at index 5.
  table.composite_base = 4;
  table.columns.push_back({256, {2, 3}});
  table.keys = {{2, 4}, {kKeyUnique, 256}};
  ColumnSet set;
  column_set_add(&set, 4);
  column_set_add(&set, 2);
  EXPECT_EQ(columns_cover_table_key(table, set), 0);  // 3 is missing, kind 2 does not count
  column_set_add(&set, 3);
  EXPECT_EQ(columns_cover_table_key(table, set), 1);
  table.keys.push_back({kKeyPrimary, 1});
  ColumnSet first;
  column_set_add(&first, 1);
  EXPECT_EQ(columns_cover_table_key(table, first), 1);
  // 300 would sit at index 4 + (300 - 256) = 48 of an array of five, and 0 names no column. Such
  // keys must count as not covered and not be read out of range.
  table.keys = {{kKeyPrimary, 300}, {kKeyPrimary, 0}};  // outside the column array
  EXPECT_EQ(columns_cover_table_key(table, set), 0);
}

TEST(Names, SixteenBitStrings) {
  // 0x263A does not fit in a byte, so a routine working on bytes would fail here.
  const std::uint16_t abc[] = {'a', 0x263A, 'c', 0};
  const std::uint16_t ab[] = {'a', 0x263A, 0};
  const std::uint16_t empty[] = {0};
  EXPECT_EQ(wstr_len(abc), 3u);
  EXPECT_EQ(wstr_len(empty), 0u);
  EXPECT_EQ(wstr_compare(abc, abc), 0);
  // The answer is the difference of the first unequal characters, 'c' against the terminator, and
  // changes sign when the operands are swapped.
  EXPECT_EQ(wstr_compare(abc, ab), 'c');
  EXPECT_EQ(wstr_compare(ab, abc), -'c');
}

TEST(Names, AssertionTexts) {
  char text[256];
  format_assertion("x > 0", "cursor.c", 42, text, sizeof text);
  EXPECT_STREQ(text, "Assertion failed: x > 0, file cursor.c, line 42");
  std::string long_expr(100, 'e');
  format_assertion(long_expr.c_str(), "file.c", 7, text, sizeof text);
  // "Assertion failed: " takes 18 characters and the expression is cut to 82, so that part ends at
  // 100 and the file and line are still shown.
  EXPECT_EQ(std::string(text), "Assertion failed: " + std::string(82, 'e') + ", file file.c, line 7");
  format_assertion(nullptr, "file.c", 7, text, sizeof text);
  // Without an expression the wording changes; without a file as well, the line number is left out
  // too.
  EXPECT_STREQ(text, "Driver assertion failed: file file.c, line 7");
  format_assertion(nullptr, nullptr, 7, text, sizeof text);
  EXPECT_STREQ(text, "Driver assertion failed.");
  EXPECT_EQ(assert_report("x", "y.c", 1), 1);
  EXPECT_EQ(assert_report(nullptr, nullptr, 0), 1);
}

}  // namespace
}  // namespace brenvox
