// The real services that need no desktop: INI settings, program starts with
// an argument vector, and print jobs written to PDF files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/forms/desktop_services.h"
#include "platform/forms/print_job.h"
#include "platform/os/tests/temp_folder.h"

namespace brenvox::forms {
namespace {

using brenvox::testing::TempFolder;

// Reads the whole file in binary mode, so line ends arrive unchanged. A file that cannot be opened
// gives an empty string, which then fails the caller's comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(IniSettings, KeepsValuesBySectionAndKey) {
  TempFolder tmp;
  // Nothing here makes the config folder, so the first save has to create it. Until then get
  // answers the default passed in.
  IniSettings settings(tmp / "config");
  EXPECT_EQ(settings.get("Tavrel", "Settings", "MainLeft", "1000"), "1000");
  ASSERT_TRUE(settings.save("Tavrel", "Settings", "MainLeft", "1200"));
  ASSERT_TRUE(settings.save("Tavrel", "Settings", "MainTop", "900"));
  ASSERT_TRUE(settings.save("Tavrel", "Login", "Utente", "MARIO"));
  // Saving a key again replaces its value in place: the file keeps MainLeft ahead of MainTop and
  // holds it once, with 1300.
  ASSERT_TRUE(settings.save("Tavrel", "Settings", "MainLeft", "1300"));
  EXPECT_EQ(settings.get("Tavrel", "Settings", "MainLeft"), "1300");
  EXPECT_EQ(settings.get("Tavrel", "Settings", "MainTop"), "900");
  EXPECT_EQ(settings.get("Tavrel", "Login", "Utente"), "MARIO");
  EXPECT_EQ(read_file(settings.file_of("Tavrel")),
            "[Settings]\nMainLeft=1300\nMainTop=900\n[Login]\nUtente=MARIO\n");
}

// A line break in the value would start a section [Other], an equals sign would end the key early,
// and a bracket would close the section name early. save answers false for each.
TEST(IniSettings, RefusesWhatWouldMakeLinesOfItsOwn) {
  TempFolder tmp;
  IniSettings settings(tmp.path());
  EXPECT_FALSE(settings.save("T", "S", "Key", "value\n[Other]"));
  EXPECT_FALSE(settings.save("T", "S", "K=ey", "v"));
  EXPECT_FALSE(settings.save("T", "S]", "Key", "v"));
  // A title is one file name inside the folder, never a path.
  ASSERT_TRUE(settings.save("../escape", "S", "K", "v"));
  // rfind with position 0 looks only at the start, so a result of 0 means that the path begins
  // with the folder.
  EXPECT_EQ(settings.file_of("../escape").rfind(tmp.path() + "/", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(tmp / "../escape.ini"));
}

TEST(SpawnStarter, PassesEachArgumentAsItIs) {
  TempFolder tmp;
  SpawnStarter starter;
  // A shell would split this name at the blanks and end the command at the semicolon. Passed as
  // one argument, it becomes one file.
  const std::string name = tmp / "a file; rm -rf x";
  // The last field asks to wait for the program's end; without it the check for the file could run
  // before touch has made it.
  ASSERT_TRUE(starter.start({{"touch", name}, WindowMode::hidden, true}));
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_FALSE(starter.start({{"no-such-program-here"}, WindowMode::normal, false}));
  EXPECT_FALSE(starter.start({{}, WindowMode::normal, false}));
}

// The outcome is true when the program could be started, whatever its exit status. A program ended
// by a signal has no status, hence nullopt for the shell that kills itself through $$.
TEST(SpawnStarter, ReportsHowAWaitedProgramEnded) {
  SpawnStarter starter;
  struct Case {
    ProgramStart start;
    std::optional<int> exit_status;
  };
  const Case cases[] = {
      {{{"sh", "-c", "exit 3"}, WindowMode::normal, true}, 3},
      {{{"sh", "-c", "exit 0"}, WindowMode::normal, true}, 0},
      {{{"sh", "-c", "kill -9 $$"}, WindowMode::normal, true}, std::nullopt},
  };
  for (const Case& c : cases) {
    StartOutcome outcome = starter.start(c.start);
    EXPECT_TRUE(outcome) << c.start.arguments[2];
    EXPECT_EQ(outcome.exit_status, c.exit_status) << c.start.arguments[2];
  }
}

TEST(PdfPrinters, WriteTheJobAndHandItToTheViewer) {
  TempFolder tmp;
  shell::RecordingOpener opener;
  PdfPrinters printers(opener, tmp.path());
  PrintJob job("Prova");
  job.print_line("Prima riga");
  job.new_page();
  job.print_line("Seconda pagina");
  EXPECT_EQ(job.page(), 2);
  job.end_doc();
  std::string error;
  ASSERT_TRUE(printers.print(job, &error)) << error;
  ASSERT_EQ(opener.requests().size(), 1u);
  EXPECT_EQ(read_file(opener.requests()[0]).rfind("%PDF-", 0), 0u);
  ASSERT_EQ(job.texts().size(), 2u);
  // Pages count from 1, and the height starts again at 0 on a new page.
  EXPECT_EQ(job.texts()[1].page, 2);
  EXPECT_EQ(job.texts()[1].y, 0);
  EXPECT_EQ(job.texts()[0].y, 0);

  // The folder does not exist, so the job cannot be written: print answers false and fills the
  // error text.
  PdfPrinters nowhere(opener, tmp / "missing/folder");
  EXPECT_FALSE(nowhere.print(job, &error));
  EXPECT_FALSE(error.empty());
}

TEST(PrintJob, ColumnsCountInAverageCharacterWidthsAndLinesInTheFontsHeight) {
  PrintJob job("Colonne");
  job.set_font(Font{"Arial", 10, false});
  const int column = job.average_char_width();
  // The exact width depends on the font's measurements, so it is only held within limits; the
  // positions below are then checked as multiples of it.
  EXPECT_GT(column, 60);
  EXPECT_LT(column, 120);
  job.tab_to_column(10);
  job.print("x");
  job.end_line();
  // Columns count from the left edge, not from where the last text ended: column 30 lies at 30
  // widths.
  job.tab_to_column(30);
  job.print("y");
  EXPECT_EQ(job.texts()[0].x, 10 * column);
  EXPECT_EQ(job.texts()[1].x, 30 * column);
  EXPECT_EQ(job.texts()[1].y, job.line_height());
  job.set_scale(75, 100);
  // One end_line has moved the position down by one line height. With the page scaled to 100 units
  // high, current_y answers that as a share of the printable height times 100.
  EXPECT_NEAR(job.current_y(), 100.0 * job.line_height() / kPrintableHeight, 0.01);
}

}  // namespace
}  // namespace brenvox::forms
