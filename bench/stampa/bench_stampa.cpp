// Time to render a full-size document: 499 pages, each with a logo, texts,
// text boxes, a filled box and a rule, saved to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/open_document.h"
#include "renderer/print_job.h"
#include "renderer/tests/support/jpeg_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds one print script of 499 pages and times its rendering to a PDF. The script and the logo
// are written once, before the timed loop, so their cost stays out of the figure, and each pass
// renders the same script again. Every page names the logo by its path, so the file must stay in
// place until the loop ends.
std::string full_document(const std::string& logo) {
  std::string s;
  for (int page = 1; page <= 499; ++page) {
    s += "FF\r\nPI" + logo + " | 28| 722| 0| 255| 88| 0| 0\r\nBT\r\nSFTimes-Roman|8\r\n";
    for (int line = 0; line < 20; ++line)
      s += "PT 30|" + std::to_string(700 - 12 * line) + "|Il luogo di fornitura e' in : Via Roma " +
           std::to_string(line) + "\r\n";
    s += "SFTimes-Bold|10\r\n";
    // Ten boxes from 56 up to 236 in steps of 20; the number before the text cycles through 0, 1
    // and 2.
    for (int box = 0; box < 10; ++box)
      s += "TB 397| " + std::to_string(56 + 20 * box) + "  | 100| 18|0|" + std::to_string(box % 3) +
           "|- Credito precedente Euro " + std::to_string(page * box) + "\r\n";
    s += "ET\r\nRB 0.9\r\nDB 35|360|520|20\r\nFK\r\nRB 0\r\nDB 35|340|520|0\r\nSK\r\n";
  }
  return s;
}

void BM_RenderFullDocument(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "bench-stampa-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  brenvox::testing::write_jpeg((dir / "logo.jpg").string(), 510, 176, 80);
  const std::string script = (dir / "Fa.txt").string();
  // The temporary stream closes at the end of this statement, so the script is written out before
  // rendering starts.
  std::ofstream(script, std::ios::binary) << full_document((dir / "logo.jpg").string());
  for (auto _ : state) {
    brenvox::shell::RecordingOpener opener;
    if (!brenvox::stampa::run_print_job(script, opener)) state.SkipWithError("not saved");
  }
  // Read after the last pass and before the folder is removed with the PDF in it.
  state.counters["bytes"] = static_cast<double>(fs::file_size(script + ".pdf"));
  fs::remove_all(dir);
}
BENCHMARK(BM_RenderFullDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
