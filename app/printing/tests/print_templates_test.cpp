// The shipped templates drawn by the real renderer: each one alone makes a
// valid PDF without a complaint, and on each document's page, with the
// templates its header includes, the places where the program writes its
// values stay blank. The pages land as pictures in the build's artifacts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/printing/print_templates.h"
#include "renderer/tests/support/pdf_probe.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing {
namespace {

namespace fs = std::filesystem;

// Far more than one page needs, even under the sanitizers.
constexpr std::chrono::seconds kStampaTimeLimit{60};
// A pixel this light or lighter counts as blank paper.
constexpr int kBlank = 250;

bool tool_missing(const char* name) {
  return brenvox::testing::run_program({"/bin/sh", "-c", std::string("command -v ") + name}).status != 0;
}

// A line of values the program writes: the baseline and the stretch of x
// its text may take.
struct TextRow {
  int y, x_from, x_to;
};

// Rows every `step` points from `top` down to `bottom`, all over one stretch.
std::vector<TextRow> rows_down(int top, int bottom, int step, int x_from, int x_to) {
  std::vector<TextRow> rows;
  for (int y = top; y >= bottom; y -= step) rows.push_back({y, x_from, x_to});
  return rows;
}

class ShippedTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tool_missing("qpdf") || tool_missing("pdftoppm")) GTEST_SKIP() << "qpdf or pdftoppm (poppler-utils) missing";
    std::string pattern = (fs::temp_directory_path() / "print-templates-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::string error;
    ASSERT_TRUE(install_print_templates(folder, &error)) << error;
    ::unsetenv("DISPLAY");  // nothing is opened
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    if (!folder.empty()) fs::remove_all(folder);
  }

  // One page that includes the templates, in order, as a document's header
  // does; the PDF's path.
  std::string render(const std::string& page, const std::vector<std::string>& templates) {
    const std::string script = folder + "/" + page + ".script";
    std::ofstream out(script, std::ios::binary);
    out << "FF\r\n";
    for (const std::string& name : templates) out << "FT" << folder << "\\" << name << ".txt\r\n";
    out.close();
    const auto result = brenvox::testing::run_program({::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script}, kStampaTimeLimit);
    EXPECT_FALSE(result.timed_out) << page;
    EXPECT_EQ(result.status, 0) << page << ": " << result.err;
    EXPECT_EQ(result.err, "") << page;
    return script + ".pdf";
  }

  // Keeps a picture of the page for people to look at.
  static void keep_picture(const std::string& pdf, const std::string& page) {
    const fs::path pictures = fs::path(::brenvox::testing::beside_this_program(TAVREL_ARTIFACT_DIR)) / "print_templates";
    fs::create_directories(pictures);
    const auto result = brenvox::testing::run_program(
        {"pdftoppm", "-png", "-r", "100", "-singlefile", pdf, (pictures / page).string()}, kStampaTimeLimit);
    EXPECT_EQ(result.status, 0) << result.err;
  }

  std::string folder;
};

TEST_F(ShippedTemplates, EachAloneMakesAValidPage) {
  struct Case {
    const char* name;
    const char* caption;  // a word it shows
  };
  const Case cases[] = {{"Fattura", "Descrizione"}, {"Contratto", "CONTRATTO"}, {"DocRic", "RICEVUTA"},
                        {"Esazione", "ESAZIONE"},   {"Chiusura", "CHIUSURA"},   {"Scheda", "SCHEDA"},
                        {"Estratto", "ESTRATTO"},   {"Rate", "RATEIZZAZIONE"}};
  for (const Case& c : cases) {
    const std::string pdf = render(c.name, {c.name});
    EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf)) << c.name;
    EXPECT_EQ(brenvox::testing::pdf_page_count(pdf), 1) << c.name;
    EXPECT_NE(brenvox::testing::pdf_text(pdf, 1).find(c.caption), std::string::npos) << c.name;
  }
}

TEST_F(ShippedTemplates, FramesAndCaptionsLeaveTheValuesPlacesBlank) {
  // The bill: page heading, readings, consumption rows, bill lines, VAT
  // summary and totals row, the total and credit box, the page foot.
  std::vector<TextRow> bill{{829, 80, 585}, {815, 288, 585}, {785, 30, 585}, {773, 30, 585}, {760, 30, 585},
                            {745, 30, 585}, {733, 30, 585},  {690, 45, 588}, {680, 45, 588}};
  for (const auto& rows : {rows_down(636, 556, 10, 30, 585), rows_down(533, 183, 10, 30, 585),
                           rows_down(85, 35, 10, 30, 382)})
    bill.insert(bill.end(), rows.begin(), rows.end());
  bill.insert(bill.end(), {{20, 150, 382}, {85, 490, 557}, {68, 397, 557}, {50, 490, 557}, {30, 490, 557},
                           {32, 505, 550}, {8, 540, 585}});
  // The contract: page heading and name blocks, then its amounts.
  std::vector<TextRow> contract;
  for (int y : {685, 660, 640, 620, 600, 580, 560, 540, 520, 460, 440, 420, 400, 380}) contract.push_back({y, 40, 560});
  contract.insert(contract.end(), {{305, 290, 530}, {285, 290, 530}, {265, 290, 530}, {245, 290, 530},
                                   {220, 350, 500}});
  std::vector<TextRow> closing;
  for (int y : {620, 600, 580, 560, 540, 520, 480, 460, 440}) closing.push_back({y, 40, 560});
  // The statement and the plan: the first line's box, up to its top at
  // 455, lies below the rule under the column titles.
  const std::vector<TextRow> grid_lines{{450, 36, 570}, {435, 36, 570}};

  struct Page {
    const char* name;
    std::vector<std::string> templates;
    const std::vector<TextRow>& rows;
  };
  const Page pages[] = {{"Fattura", {"Fattura"}, bill},
                        {"Contratto", {"Contratto", "DocRic"}, contract},
                        {"Esazione", {"Esazione", "DocRic"}, closing},
                        {"Chiusura", {"Chiusura", "DocRic"}, closing},
                        {"Estratto", {"Estratto"}, grid_lines},
                        {"Rate", {"Rate", "DocRic"}, grid_lines}};
  for (const Page& page : pages) {
    const std::string pdf = render(page.name, page.templates);
    keep_picture(pdf, page.name);
    const brenvox::testing::PageRaster raster(pdf, 1);
    // From just below the baseline to the top of the capitals.
    for (const TextRow& row : page.rows)
      for (int y = row.y - 1; y <= row.y + 5; ++y)
        for (int x = row.x_from; x <= row.x_to; ++x)
          ASSERT_GE(raster.gray_at(x, y), kBlank) << page.name << " at x " << x << " y " << y << " (row " << row.y << ")";
  }
}

}  // namespace
}  // namespace tavrel::printing
