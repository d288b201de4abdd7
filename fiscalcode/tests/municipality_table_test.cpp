/*
 * Checks how a place name and its four-character code are found in a table of NAME,CODE,PROVINCE
 * rows. Small tables written to a temporary folder are searched two ways: straight in the file by
 * exact name, and through a list in memory that ignores letter case and keeps one selected row for
 * the column calls to read. A failed search empties that selection, so the order of calls in the
 * list test matters. The built-in table is then checked row by row for its format.
 */
#include "fiscalcode/municipality_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fiscalcode/field.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/tests/test_folder.h"

namespace brenvox::nerbal {
namespace {

using testing::TestFolder;
using testing::write_file;

// Two rows share a name, two share a code; the NUL ends the stored table.
const std::string kFixture =
    "ABANO TERME,A001,PD\r\n"
    "CASTRO,C330,BG\r\n"
    "CASTRO,C336,LE\r\n"
    "ROMA,H501,RM\r\n"
    "SANREMO,I138,IM\r\n"
    "SAN REMO VECCHIA,I138,IM\r\n"
    "Z NAME , Z999 , EE \r\n"
    "ZIMBABWE,Z337,EE\r\n"
    "TRAILING,X000,XX";  // after the last line break: no row
// The NUL is added as a string of its own, because a string built from a plain literal stops at
// the first NUL.
const std::string kFixtureBytes = kFixture + std::string(1, '\0');

TEST(MunicipalityTable, LinesEndAtTheLastLineBreak) {
  auto lines = TableLines(kFixtureBytes);
  // The fixture has nine rows, but the last has no line break, so eight remain and the NUL is
  // dropped with the unfinished one.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), "ABANO TERME,A001,PD");
  EXPECT_EQ(lines.back(), "ZIMBABWE,Z337,EE");
}

TEST(MunicipalityTable, FileLookupIsExactAndTakesTheFirstRow) {
  TestFolder dir;
  write_file(dir / "nerbal.cod", kFixtureBytes);
  struct Case { const char* name; const char* code; };
  const Case cases[] = {
      {"CASTRO", "C330"}, {"ROMA", "H501"}, {"SANREMO", "I138"}, {"ZIMBABWE", "Z337"},
      {"Roma", ""},        // letter case counts
      {"ROM", ""},         // the whole name must match
      {"TRAILING", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupCadastralCode(dir / "nerbal.cod", c.name), c.code) << c.name;
  // A missing file gives the same empty answer as an unknown name, so a caller cannot tell the two
  // apart.
  EXPECT_EQ(LookupCadastralCode(dir / "missing.cod", "ROMA"), "");
}

TEST(MunicipalityTable, ListLookupsIgnoreCaseAndTakeTheFirstRow) {
  TestFolder dir;
  write_file(dir / "nerbal.cod", kFixtureBytes);
  MunicipalityList list;
  ASSERT_TRUE(ReadMunicipalityRows(dir / "nerbal.cod", list));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.row(6).name, "Z NAME");  // blanks around a field dropped
  EXPECT_EQ(list.row(6).code, "Z999");
  EXPECT_EQ(list.row(6).province, "EE");

  EXPECT_EQ(list.Column(0), "");  // nothing selected yet
  // CASTRO stands at rows 1 and 2, counting from 0; the first wins, hence C330 and BG rather than
  // C336 and LE.
  EXPECT_TRUE(list.SelectByName("castro"));
  EXPECT_EQ(list.Column(1), "C330");
  EXPECT_EQ(list.Column(2), "BG");
  EXPECT_TRUE(list.SelectByCode("i138"));
  EXPECT_EQ(list.Column(0), "SANREMO");
  // SAN begins two names but equals none. The failed search also drops the SANREMO row selected
  // just before, so the columns are empty again.
  EXPECT_FALSE(list.SelectByName("SAN"));
  EXPECT_EQ(list.selected(), std::nullopt);
  EXPECT_EQ(list.Column(0), "");

  RecordingMessageBoxes boxes;
  EXPECT_EQ(PlaceFromCode(list, "H501", boxes), "ROMA");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(PlaceFromCode(list, "H999", boxes), "");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Codice Catastale non censito");
  EXPECT_EQ(boxes.shown[0].title, "Codice fiscale");
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::error);
}

TEST(MunicipalityTable, LoadingReportsProgressEvery406Rows) {
  TestFolder dir;
  std::string text;
  // The number after the A runs from 100 to 999 and starts again after 900 rows, so each code
  // keeps three digits.
  for (int i = 0; i < 8521; ++i) text += "NAME" + std::to_string(i) + ",A" + std::to_string(100 + i % 900) + ",PD\r\n";
  write_file(dir / "nerbal.cod", text + '\0');
  MunicipalityList list;
  std::vector<std::pair<std::size_t, int>> steps;  // rows read, progress
  ASSERT_TRUE(ReadMunicipalityRows(dir / "nerbal.cod", list, [&](int p) { steps.emplace_back(list.size(), p); }));
  EXPECT_EQ(list.size(), 8521u);
  // The first report comes at row 407 and the others 406 rows apart: 407 + 19 * 406 = 8121, which
  // makes twenty reports of 5 each. The next would need row 8527, past the 8521 rows here.
  ASSERT_EQ(steps.size(), 20u);
  EXPECT_EQ(steps[0], std::make_pair(std::size_t(407), 5));
  EXPECT_EQ(steps[1], std::make_pair(std::size_t(813), 10));
  EXPECT_EQ(steps.back(), std::make_pair(std::size_t(8121), 100));
  MunicipalityList none;
  EXPECT_FALSE(ReadMunicipalityRows(dir / "missing.cod", none));
}

// Empty when line is a well-formed row NAME,CODE,PROV.
std::string row_format_error(std::string_view line) {
  std::string_view name = Field(line, ',', 1), code = Field(line, ',', 2), province = Field(line, ',', 3);
  // Counting the commas catches what the fourth field cannot show: "ROMA,H501,RM," has an empty
  // fourth field but three commas.
  if (!Field(line, ',', 4).empty() || std::count(line.begin(), line.end(), ',') != 2) return "not three fields";
  // The test for an empty name comes first because front() and back() need at least one character.
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return "blank at the ends of the name";
  for (char c : name) {
    if (!(c >= 'A' && c <= 'Z') && std::string_view(" '`-.()").find(c) == std::string_view::npos) {
      return "character not allowed in a name";
    }
  }
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The length is tested first, so the indexing after it stays inside the code.
  if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z' || !digit(code[1]) || !digit(code[2]) || !digit(code[3])) {
    return "code is not a letter and three digits";
  }
  if (province.size() != 2 || province[0] < 'A' || province[0] > 'Z' || province[1] < 'A' || province[1] > 'Z') {
    return "province is not two letters";
  }
  // The rule runs one way: EE requires a Z code, but a Z code with another province passes.
  if (province == "EE" && code[0] != 'Z') return "foreign state without a Z code";
  return {};
}

// The shipped table: its format only, not its content.
TEST(ShippedMunicipalityTable, HasTheTableFormat) {
  std::string_view bytes = HtmlResource(kMunicipalityTableResource);
  ASSERT_GT(bytes.size(), 1u);
  EXPECT_EQ(bytes.back(), '\0');
  std::string_view text = bytes.substr(0, bytes.size() - 1);
  // TableLines drops whatever follows the last line break, so an unfinished last row would escape
  // the loop below.
  ASSERT_TRUE(text.ends_with("\r\n"));
  EXPECT_EQ(text.find('\0'), std::string_view::npos);

  std::size_t rows = 0, foreign = 0;
  std::set<std::string, std::less<>> names;
  for (std::string_view line : TableLines(text)) {
    ++rows;
    ASSERT_EQ(row_format_error(line), "") << "row " << rows << ": " << line;
    if (Field(line, ',', 3) == "EE") ++foreign;
    names.emplace(Field(line, ',', 1));
  }
  EXPECT_GT(rows, 8000u);
  EXPECT_GT(foreign, 200u);
  EXPECT_EQ(TableLines(text).front(), "ABANO TERME,A001,PD");
  EXPECT_TRUE(names.count("SANREMO"));
  EXPECT_FALSE(names.count("SAN REMO"));
  // Foreign states that exist today, some of which the data source marks as
  // no longer in force.
  for (const char* state : {"GERMANIA,Z112,EE", "HAITI,Z510,EE", "SUD SUDAN,Z907,EE", "FRANCIA,Z110,EE"})
    EXPECT_NE(text.find(std::string("\n") + state + "\r\n"), std::string_view::npos) << state;
  constexpr int kNoSuchResource = 999;
  EXPECT_EQ(HtmlResource(kNoSuchResource), "");
}

}  // namespace
}  // namespace brenvox::nerbal
