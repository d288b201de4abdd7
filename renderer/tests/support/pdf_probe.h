#pragma once
// Reading a PDF back through qpdf and the poppler tools.
#include <string>
#include <vector>

namespace brenvox::testing {

// "qpdf --check" finds no error.
bool pdf_is_valid(const std::string& pdf);
int pdf_page_count(const std::string& pdf);
// A line of pdfinfo, such as "Creator" or "Page size", without its label.
std::string pdf_info(const std::string& pdf, const std::string& label);

// A word that pdftotext finds, with its box in points from the top-left.
struct PdfWord {
  std::string text;  // UTF-8
  double x_min, y_min, x_max, y_max;
};
std::vector<PdfWord> pdf_words(const std::string& pdf, int page);
// The texts of the words, joined by single blanks.
std::string pdf_text(const std::string& pdf, int page);

// Rows of "pdffonts" and "pdfimages -list" below their headers, as columns.
std::vector<std::vector<std::string>> pdf_fonts(const std::string& pdf);
std::vector<std::vector<std::string>> pdf_images(const std::string& pdf);

// The page rendered in gray at one pixel per point.
class PageRaster {
 public:
  PageRaster(const std::string& pdf, int page);
  // Gray 0..255 of the pixel at (x, y) in points from the lower-left corner.
  int gray_at(double x, double y) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
};

}  // namespace brenvox::testing
