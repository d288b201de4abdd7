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
  ASSERT_EQ(run_stampa(script), 0);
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
  ASSERT_EQ(run_stampa(script + "   "), 0);
  EXPECT_EQ(pdf_page_count(pdf), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "DIR"), fs::directory_iterator()), 2);
}

TEST_F(StampaTest, CommandLineForms) {
  write("DIR/Fa.txt", "FF\n");
  // Backslash separators, relative to the current folder.
  ASSERT_EQ(run_stampa("DIR\\Fa.txt"), 0);
  EXPECT_EQ(pdf_page_count("DIR/Fa.txt.pdf"), 1);
  // A path with blanks that arrives split into arguments is joined again.
  write("my script.txt", "FF\nFF\n");
  ASSERT_EQ(run_program({STAMPA_PROGRAM, (dir_ / "my").string(), "script.txt"}).status, 0);
  EXPECT_EQ(pdf_page_count((dir_ / "my script.txt.pdf").string()), 2);
}

TEST_F(StampaTest, MissingScriptGivesValidPdfWithoutPages) {
  std::string script = (dir_ / "Missing.txt").string();
  ASSERT_EQ(run_stampa(script), 0);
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

}  // namespace
}  // namespace brenvox::testing
