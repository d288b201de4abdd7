// The archive file's records and the text helpers that read them.
#include "fiscalcode/archive.h"

#include <gtest/gtest.h>

#include "fiscalcode/tests/test_folder.h"

namespace brenvox::nerbal {
namespace {

using testing::read_file;
using testing::TestFolder;
using testing::write_file;

// Fields count from 1, and the table fixes the edges: first 0 acts as 1, a last below first gives
// the single field first, and an index past the end gives an empty text. Text that lacks the
// separator comes back whole whatever the index ("ABC", field 5), while an empty separator gives
// nothing.
TEST(ArchiveText, FieldAtAndReplaceAll) {
  struct Case {
    const char* text;
    const char* separator;
    int first;
    int last;
    const char* field;
  } const cases[] = {
      {"A,B,C", ",", 1, 1, "A"},   {"A,B,C", ",", 3, 3, "C"},   {"A,B,C", ",", 4, 4, ""},
      {"A,B,C", ",", 2, 3, "B,C"}, {"A,B,C", ",", 0, 0, "A"},   {"A,B,C", ",", 2, 1, "B"},
      {"ABC", ",", 5, 5, "ABC"},   {"", ",", 1, 1, ""},         {"A,B", "", 1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldAt(c.text, c.separator, c.first, c.last), c.field)
        << c.text << " " << c.first << "-" << c.last;
  }
  EXPECT_EQ(ReplaceAll("\"A\",\"B\"", "\"", ""), "A,B");
  EXPECT_EQ(ReplaceAll("ABC", "X", "Y"), "ABC");
}

TEST(ArchiveFile, ReadsSortedIgnoringCaseAndLinesWithoutQuotes) {
  TestFolder tmp;
  const std::string path = tmp / "codarc.dat";
  write_file(path,
             "\"ROSSI\",\"MARIO\",\"C1\",\"M\",\"01/01/70\",\"ROMA\",\"RM\"\r\n"
             "rossi,anna,C2,F,02/02/72,ROMA,RM\r\n"
             "\"BIANCHI\",\"LUCA\",\"C3\",\"M\",\"03/03/73\",\"MILANO\",\"MI\"\r\n");
  auto records = ReadArchive(path);
  ASSERT_EQ(records.size(), 3u);
  // The file has ROSSI MARIO before rossi anna, yet anna is expected first. A case-sensitive sort
  // would put the capitals of ROSSI ahead of rossi, and keeping file order for equal surnames
  // would also leave MARIO ahead.
  EXPECT_EQ(records[0][0], "BIANCHI");
  EXPECT_EQ(records[1][1], "anna");
  EXPECT_EQ(records[2][1], "MARIO");
  // The last of the seven fields, where a leftover quote or CR would show.
  EXPECT_EQ(records[2][6], "RM");
  EXPECT_TRUE(ReadArchive(tmp / "none.dat").empty());
}

TEST(ArchiveFile, AppendsAndRewritesWholeLines) {
  TestFolder tmp;
  const std::string path = tmp / "codarc.dat";
  std::string error;
  ArchiveRecord record{"VERDI", "ANNA", "VRDNNA60C45I138E", "F", "05/03/60", "SANREMO", "IM"};
  ASSERT_TRUE(AppendArchiveRecord(path, record, &error)) << error;
  // The same record again: appending does not look for duplicates, so two equal lines are
  // expected.
  ASSERT_TRUE(AppendArchiveRecord(path, record, &error)) << error;
  const std::string line = "\"VERDI\",\"ANNA\",\"VRDNNA60C45I138E\",\"F\",\"05/03/60\",\"SANREMO\",\"IM\"\r\n";
  EXPECT_EQ(read_file(path), line + line);
  // An empty list is a valid rewrite and drops both lines.
  ASSERT_TRUE(RewriteArchive(path, {}, &error));
  EXPECT_EQ(read_file(path), "");
  // A file that cannot be written is reported and left alone.
  EXPECT_FALSE(AppendArchiveRecord(tmp / "missing/codarc.dat", record, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace brenvox::nerbal
