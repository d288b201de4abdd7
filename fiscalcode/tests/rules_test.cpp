/*
 * Checks the rules that turn a person's data into a fiscal code and read part of it back. The
 * surname, name, birth and place parts take 3, 3, 5 and 4 characters, and a check character
 * computed from those 15 makes the sixteenth. The first tests take the parts one by one, the next
 * joins them, and the last goes from the birth part back to a date and a sex.
 */
#include "fiscalcode/rules.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox::nerbal {
namespace {

TEST(FiscalCodeRules, SurnameAndNameLetters) {
  struct Case { const char* text; const char* surname; const char* name; };
  // Consonants come first, then vowels, then X up to three letters; text without letters gives an
  // empty part. The two columns differ from four consonants on, where a name takes the first,
  // third and fourth: D'ANGELO has D, N, G, L, so the surname gives DNG and the name DGL.
  const Case cases[] = {
      {"DE LUCA", "DLC", "DLC"},
      {"FO", "FOX", "FOX"},
      {"O", "OXX", "OXX"},
      {"D'ANGELO", "DNG", "DGL"},
      {"GIANFRANCO", "GNF", "GFR"},  // six consonants: a name skips the second
      {"LUCA", "LCU", "LCU"},
      {"MARCO", "MRC", "MRC"},       // exactly three consonants: all three
      {"BRANDT", "BRN", "BND"},
      {"ROSSI", "RSS", "RSS"},
      {"MARIA", "MRA", "MRA"},
      {"AI", "AIX", "AIX"},
      {"EAIO", "EAI", "EAI"},
      {"B", "BXX", "BXX"},
      {"BEA", "BEA", "BEA"},
      {"BC", "BCX", "BCX"},
      {"A-1.B", "BAX", "BAX"},      // hyphens, dots and digits are skipped
      {"", "", ""},
      {"'- .", "", ""},
      // An accented letter counts as its plain letter, in either case.
      {"R\xC8", "REX", "REX"},
      {"NO\xC8", "NOE", "NOE"},
      {"r\xE8", "REX", "REX"},
      {"MU\xD1OZ", "MNZ", "MNZ"},
      {"\xC6" "BY", "BYA", "BYA"},         // a ligature is two letters
      {"GRO\xDF", "GRS", "GSS"},           // sharp s is SS
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SurnameCode(c.text), c.surname) << c.text;
    EXPECT_EQ(NameCode(c.text), c.name) << c.text;
  }
  EXPECT_EQ(RemoveSpaces(" DE  LUCA "), "DELUCA");
}

TEST(FiscalCodeRules, BirthCodeMonthLettersAndDay) {
  // The letters skip parts of the alphabet, so a month's letter has to be looked up: month 6 is H,
  // not F.
  const char* letters = "ABCDEHLMPRST";
  for (int month = 1; month <= 12; ++month) {
    // Eight characters of dd/mm/yy and the closing NUL.
    char date[9];
    std::snprintf(date, sizeof date, "01/%02d/99", month);
    EXPECT_EQ(BirthCode(date, "M"), std::string("99") + letters[month - 1] + "01") << month;
  }
  struct Case { const char* date; const char* sex; const char* code; };
  const Case cases[] = {
      {"05/03/60", "F", "60C45"},  // women: day plus 40
      {"05/03/60", "M", "60C05"},
      {"05/03/60", "f", "60C05"},  // only exactly "F" is female
      {"31/12/00", "F", "00T71"},
      {"03/01/05", "M", "05A03"},  // leading zeros kept
  };
  for (const auto& c : cases) EXPECT_EQ(BirthCode(c.date, c.sex), c.code) << c.date << c.sex;
}

TEST(FiscalCodeRules, BuildFiscalCode) {
  struct Case { const char* surname; const char* name; const char* date; const char* sex;
                const char* place; const char* code; };
  const Case cases[] = {
      {"VERDI", "ANNA", "05/03/60", "F", "I138", "VRDNNA60C45I138E"},
      {"ROSSI", "MARIO", "10/12/85", "M", "A562", "RSSMRA85T10A562S"},
      // An empty part is three blanks; a long place code is cut to four.
      {"", "ANNA", "05/03/60", "F", "I138", "   NNA60C45I138"},
      {"VERDI", "ANNA", "05/03/60", "F", "I1389", "VRDNNA60C45I138E"},
      {"VERDI", "ANNA", "05/03/60", "F", "I1", "VRDNNA60C45I1  "},
  };
  for (const auto& c : cases) {
    std::string code = BuildFiscalCode(c.surname, c.name, c.date, c.sex, c.place);
    ASSERT_EQ(code.size(), 16u);
    std::string expected = c.code;
    // Rows written with 15 characters take their last one from CheckCharacter itself, so they test
    // the padding; the 16-character rows test the check character against a fixed letter.
    if (expected.size() == 15) expected += CheckCharacter(expected);
    EXPECT_EQ(code, expected) << c.surname << " " << c.place;
    // Blank parts pass too: a valid code here does not mean that every part was filled in.
    EXPECT_TRUE(IsValidFiscalCode(code));
  }
}

TEST(FiscalCodeRules, DecodeBirthDateAndSex) {
  struct Case { const char* part; int current_year; CalendarDate date; const char* sex; };
  // A two-digit year later than the current one belongs to the century before: in 2024, 24 is 2024
  // but 25 is 1925. Days above 40 are a woman's, so 71 is the 31st and 41 the 1st.
  const Case cases[] = {
      {"24A01", 2024, {2024, 1, 1}, "M"},
      {"25A01", 2024, {1925, 1, 1}, "M"},
      {"80A01", 2024, {1980, 1, 1}, "M"},
      {"29A01", 2024, {1929, 1, 1}, "M"},
      {"30A01", 2024, {1930, 1, 1}, "M"},
      {"60C45", 2024, {1960, 3, 5}, "F"},
      {"60C41", 2024, {1960, 3, 1}, "F"},
      {"60C31", 2024, {1960, 3, 31}, "M"},
      {"05T71", 2030, {2005, 12, 31}, "F"},
      {"00B69", 1999, {1900, 2, 28}, "F"},  // 29 Feb 2000 moved to a century without it
  };
  for (const auto& c : cases) {
    auto date = DecodeBirthDate(c.part, c.current_year);
    ASSERT_TRUE(date.has_value()) << c.part;
    EXPECT_EQ(*date, c.date) << c.part << " in " << c.current_year;
    // Skipping the two year digits and the month letter leaves the day, which alone tells the sex.
    EXPECT_EQ(DecodeSex(std::string_view(c.part).substr(3)), c.sex) << c.part;
  }
  // F and Z stand for no month, February has no 30th, day 00 does not exist, and 72 - 40 gives 32.
  // Each yields an empty result instead of a nearby date.
  for (const char* bad : {"60F01", "60B30", "60A00", "60A72", "60Z01"}) {
    EXPECT_FALSE(DecodeBirthDate(bad, 2024).has_value()) << bad;
  }
}

}  // namespace
}  // namespace brenvox::nerbal
