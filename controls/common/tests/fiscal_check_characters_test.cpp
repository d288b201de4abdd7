// The check characters of fiscal codes and VAT numbers, shared by nerbal
// and the input field.
#include "controls/common/fiscal_check_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox::fiscal {
namespace {

TEST(CheckCharacters, CheckCharacterFollowsTheDecreesTables) {
  // Odd-position values of 0-9 and A-Z as the decree publishes them; even
  // positions value a digit and a letter by their rank.
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int odd[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 1,  0,  5,  7,  9,  13, 15, 17,
                     19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
  for (std::size_t i = 0; i < chars.size(); ++i) {
    EXPECT_EQ(OddValue(chars[i]), odd[i]) << chars[i];
    EXPECT_EQ(EvenValue(chars[i]), i < 10 ? int(i) : int(i) - 10) << chars[i];
  }
  for (char other : {' ', 'a', '\'', '\xC0'}) {
    EXPECT_EQ(OddValue(other), 0);
    EXPECT_EQ(EvenValue(other), 0);
  }
  EXPECT_EQ(CheckLetter(0), 'A');
  EXPECT_EQ(CheckLetter(25), 'Z');
  EXPECT_EQ(CheckCharacter("VRDNNA60C45I138"), 'E');
  EXPECT_EQ(CheckCharacter("RSSMRA85T10A562"), 'S');
  // Blanks count 0, like "B" at an odd and "A" at an even position.
  EXPECT_EQ(CheckCharacter("   NNA60C45I138"), CheckCharacter("BABNNA60C45I138"));
}

TEST(CheckCharacters, IsValidFiscalCode) {
  EXPECT_TRUE(IsValidFiscalCode("VRDNNA60C45I138E"));
  EXPECT_FALSE(IsValidFiscalCode("VRDNNA60C45I138F"));
  EXPECT_FALSE(IsValidFiscalCode("VRDNNA60C45I138e"));  // letter case counts
  EXPECT_TRUE(IsValidFiscalCode("XXXXXX99Z99Z999" + std::string(1, CheckCharacter("XXXXXX99Z99Z999"))));
  EXPECT_FALSE(IsValidFiscalCode("VRDNNA60C45I138"));
}

// A typed code must also be made of digits and capitals only: the check
// alone counts a blank or a small letter as 0 and could pass them.
TEST(CheckCharacters, IsWellFormedFiscalCode) {
  const std::string lower_body = "vrdnna60c45i138";
  struct Case { std::string code; bool valid; };
  const Case cases[] = {
      {"VRDNNA60C45I138E", true},
      {"VRDNNA60C45I138F", false},
      {"VRDNNA60C45I138", false},
      {lower_body + CheckCharacter(lower_body), false},
      {"   NNA60C45I138" + std::string(1, CheckCharacter("   NNA60C45I138")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWellFormedFiscalCode(c.code), c.valid) << c.code;
  EXPECT_TRUE(IsValidFiscalCode(cases[4].code));  // the program's own rule lets blanks through
}

TEST(CheckCharacters, IsValidVatNumber) {
  struct Case { const char* number; bool valid; };
  const Case cases[] = {
      {"00000000000", true},   // sum 0, check digit 0
      {"12345678903", true},
      {"12345678904", false},
      {"07643520567", true},
      {"07643520568", false},
      {"1234567890A", false},
      {"1234567890", false},
      {"123456789031", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidVatNumber(c.number), c.valid) << c.number;
}

}  // namespace
}  // namespace brenvox::fiscal
