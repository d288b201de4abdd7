/*
 * Runs command-line PDF tools through run_program and turns their output into values a test can
 * compare. The font and image lists share one table parser, and a page's text is built from the
 * words cut out of pdftotext's bounding-box markup. Only the validity check and the page count
 * look at the exit status; the other text probes parse whatever was printed. The raster goes
 * through a temporary file beside the PDF, which is removed once it is loaded.
 */
#include "renderer/tests/support/pdf_probe.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "renderer/tests/support/run_program.h"

namespace brenvox::testing {
namespace {

// Drops everything up to and including the dashed rule, then splits on whitespace. A cell with a
// blank in it, such as the font type "CID TrueType", takes two columns and shifts those after it.
std::vector<std::vector<std::string>> table_rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  bool past_rule = false;
  while (std::getline(lines, line)) {
    if (!past_rule) {
      past_rule = line.rfind("----", 0) == 0;
      continue;
    }
    std::istringstream cols(line);
    std::vector<std::string> row;
    for (std::string col; cols >> col;) row.push_back(col);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

double attribute(const std::string& line, const std::string& name) {
  size_t at = line.find(name + "=\"");
  // The 2 skips the equals sign and the opening quote, and stod stops at the closing one:
  // xMin="72.5" gives 72.5. A missing attribute gives NAN, which equals nothing.
  return at == std::string::npos ? NAN : std::stod(line.substr(at + name.size() + 2));
}

std::string unescape(std::string s) {
  // The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and not as "<".
  static const std::pair<const char*, const char*> entities[] = {
      {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (auto [from, to] : entities)
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

}  // namespace

bool pdf_is_valid(const std::string& pdf) {
  return run_program({"qpdf", "--check", pdf}).status == 0;
}

int pdf_page_count(const std::string& pdf) {
  auto r = run_program({"qpdf", "--show-npages", pdf});
  return r.status == 0 ? std::stoi(r.out) : -1;
}

std::string pdf_info(const std::string& pdf, const std::string& label) {
  std::istringstream lines(run_program({"pdfinfo", pdf}).out);
  std::string line;
  while (std::getline(lines, line)) {
    // The colon keeps the label "Page" from matching the line "Pages: 3". A label without a value
    // gives "", a missing one "(none)".
    if (line.rfind(label + ":", 0) == 0) {
      size_t start = line.find_first_not_of(' ', label.size() + 1);
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "(none)";
}

std::vector<PdfWord> pdf_words(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  std::string out = run_program({"pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"}).out;
  std::vector<PdfWord> words;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    size_t open = line.find("<word ");
    size_t text = line.find('>', open);
    size_t close = line.rfind("</word>");
    if (open == std::string::npos || text == std::string::npos || close == std::string::npos) continue;
    words.push_back({unescape(line.substr(text + 1, close - text - 1)), attribute(line, "xMin"),
                     attribute(line, "yMin"), attribute(line, "xMax"), attribute(line, "yMax")});
  }
  return words;
}

std::string pdf_text(const std::string& pdf, int page) {
  std::string text;
  for (const auto& w : pdf_words(pdf, page)) text += (text.empty() ? "" : " ") + w.text;
  return text;
}

std::vector<std::vector<std::string>> pdf_fonts(const std::string& pdf) {
  return table_rows(run_program({"pdffonts", pdf}).out);
}

std::vector<std::vector<std::string>> pdf_images(const std::string& pdf) {
  return table_rows(run_program({"pdfimages", "-list", pdf}).out);
}

PageRaster::PageRaster(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  const std::string prefix = pdf + ".raster";
  // At 72 dpi a pixel is one point, and -singlefile keeps the page number out of the output name,
  // which is therefore known below.
  run_program({"pdftoppm", "-r", "72", "-gray", "-singlefile", "-f", p, "-l", p, pdf, prefix});
  std::ifstream in(prefix + ".pgm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> width_ >> height_ >> maxval;
  // One whitespace byte ends the PGM header. Skipping more would eat pixels whose value happens to
  // be a whitespace code.
  in.get();
  if (magic != "P5" || maxval != 255) throw std::runtime_error("no raster of " + pdf);
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  in.read(reinterpret_cast<char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
  std::remove((prefix + ".pgm").c_str());
}

int PageRaster::gray_at(double x, double y) const {
  int col = static_cast<int>(std::floor(x));
  // Raster rows count from the top, PDF y from the bottom: at height 792, y = 0.5 gives row 791
  // and y = 792 gives row 0, while y = 0 gives row 792 and throws.
  int row = static_cast<int>(std::floor(height_ - y));
  if (col < 0 || row < 0 || col >= width_ || row >= height_) throw std::out_of_range("outside page");
  return pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col)];
}

}  // namespace brenvox::testing
