// The printer as the programs drive it: one document of A4 portrait pages
// written line by line at a current position, in a current font and colour,
// with columns counted in the font's average character width, horizontal
// rules, pictures and page numbers. Every page is drawn on a PDF document of
// the PDF layer as it goes and also kept as positioned records, which the
// headless tests read. Positions are twips from the printable area's corner
// unless a user scale is set.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/canvas.h"

namespace brenvox::pdf {
class Document;
}

namespace brenvox::forms {

// A4 in twips and the unprintable edge a printer keeps.
inline constexpr int kPaperWidth = 11906;
inline constexpr int kPaperHeight = 16838;
inline constexpr int kPrinterMargin = 360;
inline constexpr int kPrintableWidth = kPaperWidth - 2 * kPrinterMargin;
inline constexpr int kPrintableHeight = kPaperHeight - 2 * kPrinterMargin;

struct PrintedText {
  int page = 0;
  int x = 0;  // twips
  int y = 0;  // top of the line, twips
  std::string text;
  Font font;
  Rgb color;
};

struct PrintedRule {
  int page = 0;
  int x1 = 0;
  int x2 = 0;
  int y = 0;
};

class PrintJob {
 public:
  explicit PrintJob(std::string title);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  const std::string& title() const { return title_; }

  // A user scale: the printable area is `width` units across and `height`
  // down; 0 returns to twips.
  void set_scale(double width, double height);
  double scale_width() const;
  double scale_height() const;

  void set_font(Font font);
  const Font& font() const { return font_; }
  void set_color(Rgb color) { color_ = color; }
  // The current position in scale units.
  double current_x() const;
  double current_y() const;
  void set_current_x(double x);
  void set_current_y(double y);
  // Average character width and line height of the current font, twips.
  int average_char_width() const;
  int line_height() const;

  // Moves to a column counted in average character widths.
  void tab_to_column(int column);
  // Text at the current position; the position moves past it.
  void print(std::string_view text);
  // To the start of the next line.
  void end_line();
  void print_line(std::string_view text) {
    print(text);
    end_line();
  }
  // A horizontal rule at y from x1 to x2, in scale units.
  void rule(double x1, double x2, double y);
  // A picture at its natural size with its top-left corner at (x, y).
  void draw_picture(const Picture& picture, double x, double y);
  void new_page();
  int page() const { return page_; }
  // Ends the document; nothing more can be drawn.
  void end_doc();
  bool ended() const { return ended_; }

  const std::vector<PrintedText>& texts() const { return texts_; }
  const std::vector<PrintedRule>& rules() const { return rules_; }
  // Writes the PDF file; false when it could not be written.
  bool save(const std::string& path);

 private:
  int to_twips_x(double units) const;
  int to_twips_y(double units) const;
  double from_twips_x(int twips) const;
  double from_twips_y(int twips) const;
  void draw_canvas(const Canvas& canvas, int x, int y);
  void problem(const std::string& message);

  std::string title_;
  std::unique_ptr<pdf::Document> document_;
  double scale_width_ = 0;
  double scale_height_ = 0;
  Font font_{"Arial", 10, false};
  Rgb color_ = colors::kBlack;
  int x_ = 0;
  int y_ = 0;
  int page_ = 1;
  bool ended_ = false;
  std::vector<PrintedText> texts_;
  std::vector<PrintedRule> rules_;
  std::vector<std::string> problems_;
};

}  // namespace brenvox::forms
