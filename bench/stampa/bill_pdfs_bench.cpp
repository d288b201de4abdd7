// A thousand bills made into PDFs, in interleaved rounds: by the stampa
// program, one process per bill as the main program starts it; by one
// stampa process given the whole list of scripts; by our PDF layer running
// the same scripts in this one process; and, the reference,
// by the PDF library itself drawing the same pages in this one process,
// called directly with no script between. Each bill is two pages as the
// main program writes them: the company logo, texts in Tahoma-Bold (drawn
// with the built-in sans-serif, as stampa draws it), Times-Roman,
// Times-Bold and Courier-Bold, text boxes, filled boxes and rules; each is
// saved to its own compressed file. Prints the milliseconds per bill of
// each side, the ratios to the library and the load average. Our layer and
// the batch write each PDF safely (temporary file, flush to disk, rename);
// the library writes over the file in place.
//
//   bench_bill_pdfs [BILLS [ROUNDS]]     (default 1000 and 3)
#include <hpdf.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/open_document.h"
#include "renderer/print_job.h"
#include "renderer/tests/support/jpeg_fixture.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace {

namespace fs = std::filesystem;

// The texts of a bill's page, shared by the script and the direct drawing.
std::string line_text(int bill, int page, int line) {
  return "Consumo dal 01/09/2026 al 31/10/2026 fascia " + std::to_string(line) + " mc " +
         std::to_string(bill % 97 + line) + ",000 Euro " + std::to_string(page * 13 + line) + ",45";
}
std::string box_text(int bill, int box) { return "- Credito precedente Euro " + std::to_string(bill * box) + ",00"; }

std::string bill_page(const std::string& logo, int bill, int page) {
  std::string s = "FF\r\nPI" + logo + " | 28| 810| 0| 50| 27| 0| 0\r\nBT\r\nSFTahoma-Bold|6\r\n";
  s += "PT 80|829|ACQUE DEL LAGO SPA\r\nPT 80|819|VIA ROMA 1\r\nPT 80|809|25050 PROVAGLIO BS\r\n";
  s += "SFTahoma-Bold|8\r\nPT 288|829|Fattura numero\r\nPT 345|829|" + std::to_string(bill) + "/Q\r\n";
  s += "PT 288|815|Codice cliente\r\nPT 337|815|" + std::to_string(95000 + bill) + "\r\n";
  s += "SFTimes-Roman|8\r\n";
  for (int line = 0; line < 30; ++line)
    s += "PT 30|" + std::to_string(760 - 14 * line) + "|" + line_text(bill, page, line) + "\r\n";
  s += "SFTimes-Bold|10\r\n";
  for (int box = 0; box < 8; ++box)
    s += "TB 397| " + std::to_string(56 + 20 * box) + "  | 100| 18|0|" + std::to_string(box % 3) +
         "|" + box_text(bill, box) + "\r\n";
  s += "SFCourier-Bold|8\r\nPT 490|68|IMPONIBILE\r\nPT 490|50|IVA 10%\r\nSFTimes-Roman|7\r\n";
  s += "PT 30|10|ACQUE DEL LAGO SPA  P.I. 01234567890  TEL. 030 9830000\r\n";
  s += "ET\r\nRB 0.9\r\nDB 35|360|520|20\r\nFK\r\nRB 0\r\nDB 35|340|520|0\r\nSK\r\n";
  return s;
}

// The same two pages drawn by the PDF library directly: one document per
// bill, the logo loaded from its file once per document, the fonts asked
// by their standard names, the boxes laid out by the library's own text
// rectangle.
bool library_bill(const std::string& logo, int bill, const std::string& path) {
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  if (!pdf) return false;
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "bench");
  HPDF_Image image = HPDF_LoadJpegImageFromFile(pdf, logo.c_str());
  const char* encoding = "WinAnsiEncoding";
  HPDF_Font sans_bold = HPDF_GetFont(pdf, "Helvetica-Bold", encoding);
  HPDF_Font times = HPDF_GetFont(pdf, "Times-Roman", encoding);
  HPDF_Font times_bold = HPDF_GetFont(pdf, "Times-Bold", encoding);
  HPDF_Font courier_bold = HPDF_GetFont(pdf, "Courier-Bold", encoding);
  const auto text = [](HPDF_Page page, float x, float y, const std::string& t) {
    HPDF_Page_SetTextMatrix(page, 1, 0, 0, 1, x, y);
    HPDF_Page_ShowText(page, t.c_str());
  };
  for (int number = 1; number <= 2; ++number) {
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, 595);
    HPDF_Page_SetHeight(page, 842);
    HPDF_Page_DrawImage(page, image, 28, 810, 50, 27);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, sans_bold, 6);
    text(page, 80, 829, "ACQUE DEL LAGO SPA");
    text(page, 80, 819, "VIA ROMA 1");
    text(page, 80, 809, "25050 PROVAGLIO BS");
    HPDF_Page_SetFontAndSize(page, sans_bold, 8);
    text(page, 288, 829, "Fattura numero");
    text(page, 345, 829, std::to_string(bill) + "/Q");
    text(page, 288, 815, "Codice cliente");
    text(page, 337, 815, std::to_string(95000 + bill));
    HPDF_Page_SetFontAndSize(page, times, 8);
    for (int line = 0; line < 30; ++line) text(page, 30, 760 - 14 * line, line_text(bill, number, line));
    HPDF_Page_SetFontAndSize(page, times_bold, 10);
    HPDF_Page_SetTextLeading(page, 15);
    constexpr HPDF_TextAlignment aligned[] = {HPDF_TALIGN_LEFT, HPDF_TALIGN_CENTER, HPDF_TALIGN_RIGHT};
    for (int box = 0; box < 8; ++box) {
      const float bottom = 56 + 20 * box;
      HPDF_Page_TextRect(page, 397, bottom + 18, 497, bottom, box_text(bill, box).c_str(), aligned[box % 3], nullptr);
    }
    HPDF_Page_SetFontAndSize(page, courier_bold, 8);
    text(page, 490, 68, "IMPONIBILE");
    text(page, 490, 50, "IVA 10%");
    HPDF_Page_SetFontAndSize(page, times, 7);
    text(page, 30, 10, "ACQUE DEL LAGO SPA  P.I. 01234567890  TEL. 030 9830000");
    HPDF_Page_EndText(page);
    HPDF_Page_SetGrayFill(page, 0.9f);
    HPDF_Page_Rectangle(page, 35, 360, 520, 20);
    HPDF_Page_FillStroke(page);
    HPDF_Page_SetGrayFill(page, 0);
    HPDF_Page_MoveTo(page, 35, 340);
    HPDF_Page_LineTo(page, 555, 340);
    HPDF_Page_Stroke(page);
  }
  const bool saved = image && HPDF_SaveToFile(pdf, path.c_str()) == HPDF_OK;
  HPDF_Free(pdf);
  return saved;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int bills = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  // The allocator keeps freed memory as stampa sets it, for this process's
  // two sides alike: the compressor state that every stream takes and frees
  // is not handed back to the system and faulted in again each time.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // stampa opens each PDF when there is a display to show it on.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  std::string pattern = (fs::temp_directory_path() / "bench-bill-pdfs-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const fs::path dir = pattern;
  const std::string logo = (dir / "logofa.jpg").string();
  brenvox::testing::write_jpeg(logo, 300, 162, 80);
  std::vector<std::string> scripts;
  for (int bill = 1; bill <= bills; ++bill) {
    scripts.push_back((dir / ("Fattura" + std::to_string(bill) + ".txt")).string());
    std::ofstream(scripts.back(), std::ios::binary) << bill_page(logo, bill, 1) << bill_page(logo, bill, 2);
  }
  using clock = std::chrono::steady_clock;
  const std::string list = (dir / "bills.lst").string();
  {
    std::ofstream out(list, std::ios::binary);
    for (const std::string& script : scripts) out << script << '\n';
  }
  std::vector<double> processes, batch, in_process, library;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    auto start = clock::now();
    for (const std::string& script : scripts) {
      const auto result = brenvox::testing::run_program({::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script}, std::chrono::seconds(60));
      ok = ok && result.status == 0 && fs::is_regular_file(script + ".pdf");
    }
    processes.push_back(std::chrono::duration<double>(clock::now() - start).count());
    // The batch replaces the PDFs just written, as each side does.
    start = clock::now();
    const auto batch_run = brenvox::testing::run_program({::brenvox::testing::beside_this_program(STAMPA_PROGRAM), "--batch", list}, std::chrono::minutes(10));
    batch.push_back(std::chrono::duration<double>(clock::now() - start).count());
    ok = ok && batch_run.status == 0 &&
         std::count(batch_run.out.begin(), batch_run.out.end(), '\n') == static_cast<long>(scripts.size()) &&
         batch_run.out.find("failed") == std::string::npos;
    start = clock::now();
    for (const std::string& script : scripts) {
      brenvox::shell::RecordingOpener opener;
      ok = ok && brenvox::stampa::run_print_job(script, opener);
    }
    in_process.push_back(std::chrono::duration<double>(clock::now() - start).count());
    start = clock::now();
    for (int bill = 1; bill <= bills; ++bill)
      ok = ok && library_bill(logo, bill, scripts[static_cast<size_t>(bill - 1)] + ".lib.pdf");
    library.push_back(std::chrono::duration<double>(clock::now() - start).count());
  }
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "a bill was not rendered\n");
    return 1;
  }
  const double per_process = median(processes) / bills * 1e3, per_bill = median(in_process) / bills * 1e3;
  const double per_batch = median(batch) / bills * 1e3;
  const double per_library = median(library) / bills * 1e3;
  double load[3] = {};
  ::getloadavg(load, 3);
  std::printf("%d bills of two pages, %d rounds, medians, load %.2f %.2f %.2f:\n", bills, rounds, load[0], load[1],
              load[2]);
  std::printf("  stampa, a process per bill   %8.2f ms a bill\n", per_process);
  std::printf("  stampa, one process a batch  %8.2f ms a bill\n", per_batch);
  std::printf("  our PDF layer in one process %8.2f ms a bill\n", per_bill);
  std::printf("  the PDF library directly     %8.2f ms a bill\n", per_library);
  std::printf("  stampa against the library   %8.2fx\n", per_process / per_library);
  std::printf("  the batch against the library%8.2fx\n", per_batch / per_library);
  std::printf("  our layer against the library%8.2fx\n", per_bill / per_library);
  return 0;
}
