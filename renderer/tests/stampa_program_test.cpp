// The program as the main program starts it: command line in, PDF beside the
// script out, and the request to show it.
#include <sys/stat.h>

#include "renderer/print_job.h"
#include "renderer/tests/stampa_fixture.h"

namespace brenvox::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(StampaTest, OutputBesideTheScriptReplacedOnEachRun) {
  std::string script = write("DIR/Fa.txt", "FF\n");
  ASSERT_EQ(run_stampa(script).status, 0);
  std::string pdf = (dir_ / "DIR/Fa.txt.pdf").string();
  EXPECT_TRUE(pdf_is_valid(pdf));
  EXPECT_EQ(pdf_page_count(pdf), 1);
  EXPECT_EQ(pdf_info(pdf, "Creator"), "Programma di stampa: fattura");
  EXPECT_EQ(pdf_info(pdf, "Page size"), "595 x 842 pts (A4)");
  EXPECT_EQ(pdf_info(pdf, "Page rot"), "0");
  // The document names no page mode, page layout or viewer preference.
  std::string bytes = bytes_of(pdf);
  for (const char* key : {"/ViewerPreferences", "/PageMode", "/PageLayout"})
    EXPECT_EQ(bytes.find(key), std::string::npos) << key;

  // Trailing blanks give the same name; the second run replaces the first PDF.
  write("DIR/Fa.txt", "FF\nFF\n");
  ASSERT_EQ(run_stampa(script + "   ").status, 0);
  EXPECT_EQ(pdf_page_count(pdf), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "DIR"), fs::directory_iterator()), 2);
}

TEST_F(StampaTest, CommandLineForms) {
  write("DIR/Fa.txt", "FF\n");
  // Backslash separators, relative to the current folder.
  ASSERT_EQ(run_stampa("DIR\\Fa.txt").status, 0);
  EXPECT_EQ(pdf_page_count("DIR/Fa.txt.pdf"), 1);
  // A path with blanks that arrives split into arguments is joined again.
  write("my script.txt", "FF\nFF\n");
  ASSERT_EQ(run_program({stampa_program(), (dir_ / "my").string(), "script.txt"}, kStampaTimeLimit).status, 0);
  EXPECT_EQ(pdf_page_count((dir_ / "my script.txt.pdf").string()), 2);
}

TEST_F(StampaTest, MissingScriptGivesValidPdfWithoutPages) {
  std::string script = (dir_ / "Missing.txt").string();
  ASSERT_EQ(run_stampa(script).status, 0);
  EXPECT_TRUE(pdf_is_valid(script + ".pdf"));
  EXPECT_EQ(pdf_page_count(script + ".pdf"), 0);
}

TEST_F(StampaTest, SavedPdfIsHandedToTheOpener) {
  std::string script = write("Fa.txt", "FF\n");
  shell::RecordingOpener opener;
  EXPECT_TRUE(stampa::run_print_job(script + " ", opener));
  EXPECT_EQ(opener.requests(), std::vector<std::string>{script + ".pdf"});
}

TEST_F(StampaTest, FailedSaveOpensNothingAndLeavesNoTrace) {
  // The output name is taken by a folder, so the PDF cannot be written.
  std::string script = write("Fa.txt", "FF\n");
  fs::create_directory(script + ".pdf");
  shell::RecordingOpener opener;
  EXPECT_FALSE(stampa::run_print_job(script, opener));
  EXPECT_TRUE(opener.requests().empty());
  EXPECT_TRUE(fs::is_directory(script + ".pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}


TEST_F(StampaTest, ScriptAndPdfNamesTrimmedAlike) {
  // White space after the name never names another file than the one read,
  // so a good PDF is never replaced by an empty one.
  std::string script = write("s.txt", "FF\nFF\n");
  for (const char* tail : {"", "\t", " \t ", "\r\n", "\n", "\v\f"}) {
    ASSERT_EQ(run_stampa(script + tail).status, 0);
    EXPECT_EQ(pdf_page_count(script + ".pdf"), 2) << '"' << tail << '"';
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(StampaTest, NoScriptNamedGivesUsageAndWritesNothing) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{stampa_program()}, {stampa_program(), ""}, {stampa_program(), " \t"}}) {
    ProgramResult run = run_program(argv, kStampaTimeLimit);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: stampa SCRIPT"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "no hidden .pdf";
}

TEST_F(StampaTest, FifosAreNeverWaitedOn) {
  // A FIFO with no writer makes an ordinary open wait for ever; every file
  // the renderer reads by name is tried in its place.
  for (const char* fifo : {"pipe.txt", "pipe.jpg", "pipe.afm", "pipe.pfb"})
    ASSERT_EQ(::mkfifo((dir_ / fifo).c_str(), 0600), 0);
  const std::chrono::seconds limit{20};
  // A script that is no regular file is refused, and no PDF is written.
  fs::create_directory(dir_ / "folder.txt");
  for (const char* name : {"pipe.txt", "folder.txt"}) {
    const std::string script = (dir_ / name).string();
    ProgramResult as_script = run_program({stampa_program(), script}, limit);
    EXPECT_FALSE(as_script.timed_out) << name;
    EXPECT_EQ(as_script.status, 1) << name;
    EXPECT_NE(as_script.err.find("not a regular file"), std::string::npos) << as_script.err;
    EXPECT_FALSE(fs::exists(script + ".pdf")) << name;
  }

  struct Case {
    const char* what;
    const char* font_map;  // nullptr: fontmap.lst is a FIFO
    const char* script;
  } cases[] = {
      {"an include", "", "FF\nFTpipe.txt\nBT\nPT 30|700|after\nET\n"},
      {"an image", "", "FF\nPIpipe.jpg|1|1|0|0|0|0|0\nBT\nPT 30|700|after\nET\n"},
      {"the font map", nullptr, "FF\nBT\nSFOdd-Font|10\nPT 30|700|after\nET\n"},
      {"font files", "Odd-Font pipe.afm pipe.pfb\n", "FF\nBT\nSFOdd-Font|10\nPT 30|700|after\nET\n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "fontmap.lst");
    if (c.font_map)
      write("fontmap.lst", c.font_map);
    else
      ASSERT_EQ(::mkfifo((dir_ / "fontmap.lst").c_str(), 0600), 0);
    std::string script = write("Fa.txt", c.script);
    ProgramResult run = run_program({stampa_program(), script}, limit);
    EXPECT_FALSE(run.timed_out) << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_TRUE(pdf_is_valid(script + ".pdf")) << c.what;
    EXPECT_EQ(pdf_text(script + ".pdf", 1), "Stampato da: Tavrel after") << c.what;
  }
}

}  // namespace
}  // namespace brenvox::testing
