// The command-line mode through its entry, with a fixture table in place of
// the shipped one.
#include "fiscalcode/command_line.h"

#include <gtest/gtest.h>

#include "fiscalcode/rules.h"
#include "fiscalcode/tests/test_folder.h"

namespace brenvox::nerbal {
namespace {

using testing::TestFolder;
using testing::write_file;

// GoogleTest builds a new fixture for each test, so a deleted table or a changed clipboard does
// not reach the next one. tmp must stay declared before files: files takes its path, and is
// destroyed first, while that folder still belongs to tmp.
class CommandLineCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A marker that lets a test tell an untouched clipboard from an emptied one.
    clipboard.text = "BEFORE";
    // The NUL is appended separately because one inside the literal would end the string there. It
    // follows the last CR LF, as in the stored table.
    write_file(files.TablePath(),
               std::string("CASTRO,C330,BG\r\nCASTRO,C336,LE\r\nROMA,H501,RM\r\nSANREMO,I138,IM\r\n") + '\0');
  }
  bool run(std::string_view line) { return CommandLineCode(line, files, clipboard, boxes); }

  TestFolder tmp;
  TableFiles files{tmp.path()};
  MemoryClipboard clipboard;
  RecordingMessageBoxes boxes;
};

TEST_F(CommandLineCodeTest, PutsTheCodeOnTheClipboard) {
  ASSERT_TRUE(run("VERDI,ANNA,05/03/60,F,SAN REMO"));
  // SAN REMO has to match the row SANREMO. In the code, 60C45 is the year 60, C for March, and day
  // 5 plus 40 for F.
  EXPECT_EQ(clipboard.text, "VRDNNA60C45I138E");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CommandLineCodeTest, ANameThatOccursTwiceTakesTheFirstRow) {
  ASSERT_TRUE(run("BIANCHI,LUCA,01/01/70,M,castro"));
  // C330 is the first CASTRO row; taking the second would put C336 in the code.
  EXPECT_EQ(clipboard.text, BuildFiscalCode("BIANCHI", "LUCA", "01/01/70", "M", "C330"));
}

TEST_F(CommandLineCodeTest, TheDisplayFlagAlsoShowsTheCode) {
  // Lower case, a date without leading zeros and a four-digit year must give the same 60C45 as
  // 05/03/60. The sixth field asks for the message box.
  ASSERT_TRUE(run("verdi,anna,5/3/1960,f,roma,x"));
  EXPECT_EQ(clipboard.text, "VRDNNA60C45H501U");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "VRDNNA60C45H501U");
  EXPECT_EQ(boxes.shown[0].title, "Codice Fiscale");
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::information);
}

TEST_F(CommandLineCodeTest, AMissingTableFileIsReported) {
  files.DeleteTableFile();
  // True although no code was made: the missing table is reported in a box, and false is left for
  // a case such as the clipboard failure below.
  ASSERT_TRUE(run("VERDI,ANNA,05/03/60,F,ROMA"));
  EXPECT_EQ(clipboard.text, "BEFORE");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Non esiste l'archivio dati!");
  EXPECT_EQ(boxes.shown[0].title, "Codice fiscale");
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::warning);
}

TEST_F(CommandLineCodeTest, AClipboardThatCannotBeWrittenIsAFailureThatShowsTheCode) {
  struct BrokenClipboard : Clipboard {
    std::optional<std::string> get_text() override { return std::nullopt; }
    bool set_text(std::string_view) override { return false; }
    bool clear() override { return false; }
  } broken;
  // Called directly because run always passes the fixture's working clipboard.
  EXPECT_FALSE(CommandLineCode("VERDI,ANNA,05/03/60,F,ROMA", files, broken, boxes));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Impossibile copiare il codice fiscale negli appunti: VRDNNA60C45H501U");
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::error);
}

}  // namespace
}  // namespace brenvox::nerbal
