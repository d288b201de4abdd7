// Table tests of the object-name rules: identifiers, copies and qualified
// names of the form database!owner.name, with the code and message text of
// each refusal.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/interp/object_names.h"

namespace brenvox {
namespace {

// The two names sit on either side of the length limit: 31 characters are accepted, 32 refused.
// Each digit is the last digit of its position, so the first name ends in 1 and the second in 2.
// The tables below depend on these exact lengths.
constexpr const char* kName31 = "N234567890123456789012345678901";
constexpr const char* kName32 = "N2345678901234567890123456789012";

// Zeroed storage for the parts of one name. all() hands out pointers into this object, so it must
// outlive the parse, and a part missing from the text reads as an empty string.
struct Parsed {
  char database[kNameBuffer] = {};
  char part1[kNameBuffer] = {};
  char part2[kNameBuffer] = {};
  char name[kNameBuffer] = {};
  NameParts all() { return {database, part1, part2, name}; }
};

// Parts fill from the right: the last is the name, the one before it goes to part2 and a third to
// part1. So sales!dbo.orders leaves part1 empty, while a.b.c fills all three. Blanks around the
// text and its separators drop out, and a symbol passed with a good name changes nothing.
TEST(ObjectNames, QualifiedNames) {
  struct Case {
    const char* text;
    const char* symbol;
    const char* database;
    const char* part1;
    const char* part2;
    const char* name;
  } cases[] = {
      {"sales!dbo.orders", nullptr, "sales", "", "dbo", "orders"},
      {"  orders  ", nullptr, "", "", "", "orders"},
      {"a.b.c", nullptr, "", "a", "b", "c"},
      {"db ! own . t", nullptr, "db", "", "own", "t"},
      {"db!a.b.c", nullptr, "db", "a", "b", "c"},
      {"$sys_1#x", nullptr, "", "", "", "$sys_1#x"},
      {kName31, nullptr, "", "", "", kName31},
      {"db1!t1", "v", "db1", "", "", "t1"},
  };
  for (const Case& c : cases) {
    Parsed p;
    NameFault fault;
    // A length of -1 reads up to the terminating zero. A refusal ends the test here, before parts
    // that were never filled are compared.
    ASSERT_TRUE(parse_qualified_name_text(p.all(), c.text, -1, c.symbol, &fault)) << c.text << " " << fault.code;
    EXPECT_STREQ(p.database, c.database) << c.text;
    EXPECT_STREQ(p.part1, c.part1) << c.text;
    EXPECT_STREQ(p.part2, c.part2) << c.text;
    EXPECT_STREQ(p.name, c.name) << c.text;
  }
}

// A symbol replaces the offending text in the message and can change the code: a..b alone gives
// kIdentifierExpected, with v it gives kIllegalObjectNameValue. An overlong name keeps its code
// either way; without a symbol its text is cut to 28 characters plus three dots, 31 in all.
TEST(ObjectNames, RefusedQualifiedNames) {
  struct Case {
    const char* text;
    const char* symbol;
    ErrorCode code;
    const char* message_text;  // null: no text
  } cases[] = {
      {"a!b!c", nullptr, err::kIllegalObjectNameValue, "a!b!c"},
      {"a.b.c.d.e", nullptr, err::kIllegalObjectNameValue, "a.b.c.d.e"},
      {"a..b", nullptr, err::kIdentifierExpected, "a..b"},
      {"a..b", "v", err::kIllegalObjectNameValue, "v"},
      {"", nullptr, err::kIdentifierExpected, ""},
      {"a.", nullptr, err::kIdentifierExpected, "a."},
      {"9abc", nullptr, err::kIdentifierExpected, "9abc"},
      {"a b", nullptr, err::kIllegalObjectNameValue, "a b"},
      {"a-b", "v", err::kIllegalObjectNameValue, "v"},
      {kName32, nullptr, err::kObjectNameTooLong, "N234567890123456789012345678..."},
      {kName32, "v", err::kObjectNameTooLong, "v"},
      {"a!b.c.d.e", nullptr, err::kIllegalObjectNameValue, "a!b.c.d.e"},
  };
  for (const Case& c : cases) {
    Parsed p;
    NameFault fault;
    EXPECT_FALSE(parse_qualified_name_text(p.all(), c.text, -1, c.symbol, &fault)) << c.text;
    EXPECT_EQ(fault.code, c.code) << c.text;
    // Even the empty name reports a text, which is itself empty.
    EXPECT_TRUE(fault.has_text) << c.text;
    EXPECT_EQ(std::string(fault.text), c.message_text) << c.text;
  }
}

TEST(ObjectNames, PartsTheCallerDoesNotTakeAreRefused) {
  struct Case {
    const char* text;
    bool takes_database;
    bool takes_owner;
    bool ok;
  } cases[] = {
      {"t", false, false, true},         {"o.t", false, false, false}, {"db!t", false, true, false},
      {"db!o.t", true, true, true},      {"o.t", false, true, true},   {"a.o.t", false, true, false},
  };
  for (const Case& c : cases) {
    Parsed p;
    // part1 stays unset in every row, so a.o.t is refused even where an owner is taken, while o.t
    // passes there.
    NameParts out;
    out.name = p.name;
    if (c.takes_database) out.database = p.database;
    if (c.takes_owner) out.part2 = p.part2;
    NameFault fault;
    EXPECT_EQ(parse_qualified_name_text(out, c.text, -1, nullptr, &fault), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(fault.code, err::kIllegalObjectNameValue) << c.text;
    }
  }
}

TEST(ObjectNames, CountedTextsStopAtTheirLength) {
  Parsed p;
  NameFault fault;
  // The count of 5 covers exactly db!t1, so the letters after it must not reach the name.
  ASSERT_TRUE(parse_qualified_name_text(p.all(), "db!t1garbage", 5, nullptr, &fault));
  EXPECT_STREQ(p.database, "db");
  EXPECT_STREQ(p.name, "t1");
  // Trailing blanks of CHAR and VARCHAR values are zero bytes.
  const char padded[] = {'o', '.', 't', '2', '\0', '\0', '\0'};
  Parsed q;
  // sizeof passes 7 bytes for a name of 4 characters, which puts the three zeros inside the
  // counted text.
  ASSERT_TRUE(parse_qualified_name_text(q.all(), padded, sizeof padded, nullptr, &fault));
  EXPECT_STREQ(q.part2, "o");
  EXPECT_STREQ(q.name, "t2");
}

TEST(ObjectNames, IdentifierChecksAndCopies) {
  // The code passed in is raised for malformed identifiers only: an overlong name raises
  // kObjectNameTooLong instead.
  struct Check {
    const char* text;
    ErrorCode code;
    bool ok;
    ErrorCode raised;
  } checks[] = {
      {"orders", err::kIdentifierExpected, true, 0},
      {"_x#1", err::kIdentifierExpected, true, 0},
      {"", err::kIdentifierExpected, false, err::kIdentifierExpected},
      {"1x", err::kIdentifierExpected, false, err::kIdentifierExpected},
      {"ab cd", err::kIdentifierExpected, false, err::kIdentifierExpected},
      {"ab cd", 0, false, 0},  // code 0: a quiet no
      {kName32, err::kIdentifierExpected, false, err::kObjectNameTooLong},
  };
  for (const Check& c : checks) {
    NameFault fault;
    EXPECT_EQ(check_object_name_text(c.text, c.code, &fault), c.ok) << c.text;
    EXPECT_EQ(fault.code, c.raised) << c.text;
  }

  // A null copied marks a refusal. Unlike the parser, the copy reports no text for an empty name
  // unless a symbol is given.
  struct Copy {
    const char* text;
    const char* symbol;
    const char* copied;
    ErrorCode code;
    const char* message_text;
  } copies[] = {
      {"   name  ", nullptr, "name  ", 0, nullptr},  // trailing blanks stay
      {kName31, nullptr, kName31, 0, nullptr},
      {"    ", "u", nullptr, err::kObjectNameEmpty, "u"},
      {"", nullptr, nullptr, err::kObjectNameEmpty, nullptr},
      {kName32, nullptr, nullptr, err::kObjectNameTooLong, "N234567890123456789012345678..."},
      {kName32, "u", nullptr, err::kObjectNameTooLong, "u"},
  };
  for (const Copy& c : copies) {
    char out[kNameBuffer] = {};
    NameFault fault;
    const bool ok = copy_object_name_text(out, c.text, std::string(c.text).size(), c.symbol, &fault);
    EXPECT_EQ(ok, c.copied != nullptr) << c.text;
    if (ok) {
      EXPECT_STREQ(out, c.copied);
    }
    EXPECT_EQ(fault.code, c.code) << c.text;
    EXPECT_EQ(fault.has_text, c.message_text != nullptr) << c.text;
    if (c.message_text) {
      EXPECT_STREQ(fault.text, c.message_text);
    }
  }
}

}  // namespace
}  // namespace brenvox
