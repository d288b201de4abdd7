// One stampa process given a list of scripts: each script's PDF as its own
// run would make it, each failure reported for its script alone.
#include <sys/stat.h>

#include <utility>

#include "renderer/tests/stampa_fixture.h"
#include "renderer/tests/support/jpeg_fixture.h"

namespace brenvox::testing {
namespace {

namespace fs = std::filesystem;

// A bill's page as the main program writes it: the logo, the Tahoma face of
// the header, the standard faces of the body, a text box and a filled box.
std::string bill(const std::string& number) {
  return "FF\r\nPIlogo.jpg | 28| 810| 0| 50| 27| 0| 0\r\nBT\r\nSFTahoma-Bold|8\r\nPT 288|829|Fattura numero\r\n"
         "PT 345|829|" + number + "/Q\r\nSFTimes-Roman|8\r\nPT 30|760|Consumo mc 12,000\r\n"
         "SFTimes-Bold|10\r\nTB 397| 56  | 100| 18|0|2|Euro 13,20\r\nSFCourier-Bold|8\r\nPT 490|68|IMPONIBILE\r\n"
         "ET\r\nRB 0.9\r\nDB 35|360|520|20\r\nFK\r\nRB 0\r\nDB 35|340|520|0\r\nSK\r\n";
}

class StampaBatchTest : public StampaTest {
 protected:
  void SetUp() override {
    StampaTest::SetUp();
    write_jpeg((dir_ / "logo.jpg").string(), 60, 32, 80);
  }

  ProgramResult run_batch(const std::string& list) {
    return run_program({stampa_program(), "--batch", write("list.lst", list)}, kStampaTimeLimit);
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
    }
    return out;
  }

  // Files left in the folder that are neither scripts nor their PDFs.
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.path().filename().string().find(".tmp") != std::string::npos) left.push_back(entry.path().string());
    return left;
  }
};

TEST_F(StampaBatchTest, EachScriptGetsItsPdfAndEachFailureIsReportedForItsScriptAlone) {
  const std::string first = write("1/Fa.txt", bill("101"));
  // A folder in a script's place, and a PDF whose name a folder holds.
  fs::create_directory(dir_ / "Folder.txt");
  const std::string unwritable = write("2/Fa.txt", bill("102"));
  fs::create_directory(unwritable + ".pdf");
  const std::string last = write("3/Fa.txt", bill("103"));
  const std::string missing = (dir_ / "Missing.txt").string();

  // A name cut short at a NUL byte would be the first script's.
  const std::string with_nul = first + std::string(1, '\0') + "x";
  const std::string too_long = (dir_ / std::string(1300, 'n')).string();
  const ProgramResult run = run_batch(first + "\r\n" + (dir_ / "Folder.txt").string() + "\n\n" + unwritable +
                                      "  \n" + with_nul + "\n" + too_long + "\n" + missing + "\n" + last);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1) << "not every PDF was written";
  EXPECT_EQ(lines(run.out), (std::vector<std::string>{
                                "ok " + first + ".pdf",
                                "failed " + (dir_ / "Folder.txt").string() + ": not a regular file, no PDF written",
                                "failed " + unwritable + ": the PDF cannot be written",
                                "failed " + first + "\\0x: the name holds a NUL byte, no PDF written",
                                "failed " + too_long + ": name too long, no PDF written",
                                "ok " + missing + ".pdf",
                                "ok " + last + ".pdf",
                            }));
  // The bill's faces resolve without the fallback on every bill.
  EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;

  for (const auto& [script, number] : {std::pair{first, "101/Q"}, {last, "103/Q"}}) {
    EXPECT_TRUE(pdf_is_valid(script + ".pdf"));
    EXPECT_NE(pdf_text(script + ".pdf", 1).find(number), std::string::npos) << script;
    EXPECT_EQ(pdf_images(script + ".pdf").size(), 1u) << "each PDF holds the logo: " << script;
  }
  // As a single run, a missing script gives an empty PDF.
  EXPECT_EQ(pdf_page_count(missing + ".pdf"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "Folder.txt.pdf"));
  EXPECT_TRUE(fs::is_directory(unwritable + ".pdf"));
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(StampaBatchTest, PdfsAreTheBytesOfSingleRuns) {
  // Scripts that share the logo, an include and a font map; the same script
  // twice; a picture that no script before has drawn.
  write_jpeg((dir_ / "other.jpg").string(), 40, 40, 20);
  write("fontmap.lst", "# no fonts of its own\n");
  write("Header.txt", "BT\r\nSFTahoma|6\r\nPT 80|819|VIA ROMA 1\r\nET\r\n");
  const std::vector<std::string> scripts = {
      write("a/Fa.txt", bill("1") + "FTHeader.txt\r\n"),
      write("b/Fa.txt", bill("2") + "FF\r\nPIother.jpg|100|100|0|0|0|0|0\r\n" + bill("2")),
      write("c/Es.txt", "FF\r\nBT\r\nSFUnknown-Face|9\r\nPT 30|700|fallback\r\nET\r\nFTHeader.txt\r\n"),
  };
  std::vector<std::string> singles;
  for (const std::string& script : scripts) {
    ASSERT_EQ(run_stampa(script).status, 0);
    singles.push_back(bytes_of(script + ".pdf"));
    fs::remove(script + ".pdf");
  }
  std::string list;
  for (const std::string& script : scripts) list += script + "\n";
  const ProgramResult run = run_batch(list + scripts[0] + "\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(bytes_of(scripts[i] + ".pdf"), singles[i]) << scripts[i];
  // The unknown face's fallback is told for the script that asked for it.
  EXPECT_NE(run.err.find(scripts[2] + ": pdf: font Unknown-Face not found"), std::string::npos) << run.err;
}

TEST_F(StampaBatchTest, ListThatCannotBeReadOrIsNotNamed) {
  const ProgramResult unnamed = run_program({stampa_program(), "--batch", " "}, kStampaTimeLimit);
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_NE(unnamed.err.find("stampa --batch LIST"), std::string::npos) << unnamed.err;

  fs::create_directory(dir_ / "folder.lst");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.lst").c_str(), 0600), 0);
  for (const char* list : {"missing.lst", "folder.lst", "pipe.lst"}) {
    const ProgramResult run = run_program({stampa_program(), "--batch", (dir_ / list).string()}, kStampaTimeLimit);
    EXPECT_FALSE(run.timed_out) << list;
    EXPECT_EQ(run.status, 1) << list;
    EXPECT_TRUE(run.out.empty()) << list;
    EXPECT_NE(run.err.find("cannot read the list"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace brenvox::testing
