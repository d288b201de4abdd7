// A thousand bills made into PDFs two ways, in interleaved rounds: by the
// stampa program, one process per bill as the main program starts it, and
// by the PDF layer drawing the same scripts in this one process. Each
// bill is two pages as the main program writes them: the company logo,
// texts in Tahoma-Bold, Times-Roman, Times-Bold and Courier-Bold, text
// boxes, filled boxes and rules. Prints the milliseconds per bill of each
// side, their ratio and the load average.
//
//   bench_bill_pdfs [BILLS [ROUNDS]]     (default 1000 and 3)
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

namespace {

namespace fs = std::filesystem;

std::string bill_page(const std::string& logo, int bill, int page) {
  std::string s = "FF\r\nPI" + logo + " | 28| 810| 0| 50| 27| 0| 0\r\nBT\r\nSFTahoma-Bold|6\r\n";
  s += "PT 80|829|ACQUE DEL LAGO SPA\r\nPT 80|819|VIA ROMA 1\r\nPT 80|809|25050 PROVAGLIO BS\r\n";
  s += "SFTahoma-Bold|8\r\nPT 288|829|Fattura numero\r\nPT 345|829|" + std::to_string(bill) + "/Q\r\n";
  s += "PT 288|815|Codice cliente\r\nPT 337|815|" + std::to_string(95000 + bill) + "\r\n";
  s += "SFTimes-Roman|8\r\n";
  for (int line = 0; line < 30; ++line)
    s += "PT 30|" + std::to_string(760 - 14 * line) + "|Consumo dal 01/09/2026 al 31/10/2026 fascia " +
         std::to_string(line) + " mc " + std::to_string(bill % 97 + line) + ",000 Euro " +
         std::to_string(page * 13 + line) + ",45\r\n";
  s += "SFTimes-Bold|10\r\n";
  for (int box = 0; box < 8; ++box)
    s += "TB 397| " + std::to_string(56 + 20 * box) + "  | 100| 18|0|" + std::to_string(box % 3) +
         "|- Credito precedente Euro " + std::to_string(bill * box) + ",00\r\n";
  s += "SFCourier-Bold|8\r\nPT 490|68|IMPONIBILE\r\nPT 490|50|IVA 10%\r\nSFTimes-Roman|7\r\n";
  s += "PT 30|10|ACQUE DEL LAGO SPA  P.I. 01234567890  TEL. 030 9830000\r\n";
  s += "ET\r\nRB 0.9\r\nDB 35|360|520|20\r\nFK\r\nRB 0\r\nDB 35|340|520|0\r\nSK\r\n";
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int bills = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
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
  std::vector<double> processes, in_process;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    auto start = clock::now();
    for (const std::string& script : scripts) {
      const auto result = brenvox::testing::run_program({STAMPA_PROGRAM, script}, std::chrono::seconds(60));
      ok = ok && result.status == 0 && fs::is_regular_file(script + ".pdf");
    }
    processes.push_back(std::chrono::duration<double>(clock::now() - start).count());
    start = clock::now();
    for (const std::string& script : scripts) {
      brenvox::shell::RecordingOpener opener;
      ok = ok && brenvox::stampa::run_print_job(script, opener);
    }
    in_process.push_back(std::chrono::duration<double>(clock::now() - start).count());
  }
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "a bill was not rendered\n");
    return 1;
  }
  const double per_process = median(processes) / bills * 1e3, per_bill = median(in_process) / bills * 1e3;
  double load[3] = {};
  ::getloadavg(load, 3);
  std::printf("%d bills of two pages, %d rounds, medians, load %.2f %.2f %.2f:\n", bills, rounds, load[0], load[1],
              load[2]);
  std::printf("  stampa, a process per bill   %8.2f ms a bill\n", per_process);
  std::printf("  PDF layer in one process     %8.2f ms a bill\n", per_bill);
  std::printf("  ratio                        %8.2f\n", per_process / per_bill);
  return 0;
}
