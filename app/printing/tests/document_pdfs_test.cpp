// Each kind of document made into a PDF by the real stampa from the script
// that its print wrote: a PDF that qpdf accepts, with the document's number
// and total (or the supply's position) in its text; the bill's first page
// pictured in artifacts/documents/bill.png for people to look at.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/printing/tests/documents_fixture.h"
#include "app/printing/tests/script_files.h"
#include "renderer/tests/support/jpeg_fixture.h"
#include "renderer/tests/support/pdf_probe.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing::testing {
namespace {

namespace fs = std::filesystem;


// Checks the path from a stored row to a finished PDF: a print writes the kind's script in the
// site's Report folder, the renderer program turns that script into a PDF beside it, and outside
// tools read the PDF back. The print must come before the render, because the render takes
// whatever script the last print of that kind left. The last test keeps copies of several scripts
// and compares one renderer run per script with a single run over a list of them.
class DocumentPdfs : public CustomerDocuments {
 protected:
  void SetUp() override {
    // Checked before the site is built: the skip returns from here, so neither the base setup nor
    // the test body runs.
    if (tool_missing("qpdf") || tool_missing("pdftotext") || tool_missing("pdftoppm"))
      GTEST_SKIP() << "qpdf or poppler-utils missing";
    CustomerDocuments::SetUp();
  }

  // The PDF that stampa makes of the kind's script.
  std::string render(const std::string& name) { return rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script_path(name)); }
};

TEST_F(DocumentPdfs, EachKindBecomesAValidPdfWithItsNumberAndTotal) {
  struct Case {
    const char* what;
    const char* name;
    std::int32_t id;
    // True for a bill still without a number, whose print asks for confirmation and so needs an
    // expected box.
    bool first_print;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"first print", "Fattura", kNewBill, true, {"42/Q", "13,20"}},
      {"reprint", "Fattura", kNumberedBill, false, {"41/Q", "64,44", "Ristampa"}},
      {"credit note", "Fattura", kCreditNote, false, {"39/Q", "-13,20", "Rif. fattura numero 41/Q"}},
      {"contract", "Contratto", kCustomerId, false, {"95.001", "VERDI GIOVANNI"}},
      {"collection change", "Esazione", kCustomerId, false, {"95.001", "VERDI GIOVANNI"}},
      {"closing", "Chiusura", kCustomerId, false, {"95.001", "30/11/2026"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer has to be queued before the print, which raises the question while it runs.
    if (c.first_print) expect_box("Confermi emissione fattura42/Q del 16/12/2026 ?", brenvox::MsgAnswer::ok);
    print(c.name, c.id);
    const std::string pdf = render(c.name);
    EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
    const std::string text = brenvox::testing::pdf_text(pdf, 1);
    for (const std::string& shown : c.shown) EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
}

TEST_F(DocumentPdfs, TheBillsFirstPageIsPictured) {
  print("Fattura", kBill);
  const std::string pdf = render("Fattura");
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  EXPECT_NE(text.find("40/Q"), std::string::npos) << text;
  EXPECT_NE(text.find("180,71"), std::string::npos) << text;

  const fs::path pictures = fs::path(::brenvox::testing::beside_this_program(TAVREL_ARTIFACT_DIR)) / "documents";
  fs::create_directories(pictures);
  // With -singlefile pdftoppm adds no page number and appends the extension itself, so the root
  // "bill" becomes bill.png.
  const auto result = brenvox::testing::run_program(
      {"pdftoppm", "-png", "-r", "100", "-singlefile", "-f", "1", "-l", "1", pdf, (pictures / "bill").string()},
      kToolTimeLimit);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(pictures / "bill.png"));
}

TEST_F(DocumentPdfs, ManyDocumentsInOneRendererGiveTheSamePdfsAsOneRendererEach) {
  struct Case {
    const char* name;
    std::int32_t id;
  };
  // Only documents that print without a question, so no box is expected. The order matters:
  // scripts, singles and cases share one index.
  const Case cases[] = {{"Fattura", kBill},        {"Fattura", kNumberedBill}, {"Fattura", kCreditNote},
                        {"Fattura", kLongBill},    {"Contratto", kCustomerId}, {"Esazione", kCustomerId},
                        {"Chiusura", kCustomerId}};
  // The company's logos, as the main window writes them at login.
  brenvox::testing::write_jpeg(report + "/logofa.jpg", 300, 162, 80);
  brenvox::testing::write_jpeg(report + "/logo.jpg", 510, 176, 80);
  // Each print writes its kind's one script; each is kept under its own name.
  const fs::path kept = fs::path(report) / "kept";
  fs::create_directory(kept);
  std::vector<std::string> scripts;
  std::vector<std::string> singles;
  for (const Case& c : cases) {
    print(c.name, c.id);
    // The size is read before the push, so the names run from 0.txt to 6.txt.
    scripts.push_back((kept / (std::to_string(scripts.size()) + ".txt")).string());
    fs::copy_file(script_path(c.name), scripts.back());
    // The bytes are held in memory because the batch run writes its PDF to the same path.
    singles.push_back(bytes_of(rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), scripts.back())));
    // Without this, a batch that wrote nothing would pass on the leftover file.
    fs::remove(scripts.back() + ".pdf");
  }
  std::string list;
  for (const std::string& script : scripts) list += script + "\r\n";
  // The temporary stream closes at the end of the statement, so the list is complete on disk
  // before the renderer starts.
  std::ofstream(kept / "scripts.lst", std::ios::binary) << list;
  const auto run =
      brenvox::testing::run_program({::brenvox::testing::beside_this_program(STAMPA_PROGRAM), "--batch", (kept / "scripts.lst").string()}, kToolTimeLimit);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(cases[i].name + std::string(" ") + std::to_string(cases[i].id));
    // Fails if anything carries over from one document to the next within a run.
    EXPECT_EQ(bytes_of(scripts[i] + ".pdf"), singles[i]);
    EXPECT_TRUE(brenvox::testing::pdf_is_valid(scripts[i] + ".pdf"));
    // A logo missing from both runs would still compare equal, so its presence is checked
    // separately.
    EXPECT_FALSE(brenvox::testing::pdf_images(scripts[i] + ".pdf").empty()) << "the logo";
  }
  // Every document's faces resolve without the fallback.
  EXPECT_EQ(run.err.find("pdf: font"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tavrel::printing::testing
