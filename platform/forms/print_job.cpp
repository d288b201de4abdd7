/*
 * Turns printing calls into PDF drawing and, for texts and rules, into records of what was placed
 * where. Callers' scale units are converted to whole twips on the way in, and the position is held
 * in twips, so a change of scale does not move it. Only pdf_x and pdf_y add the margin and turn
 * twips into points. The font lives both here and in the PDF document, so changes to it go through
 * set_font. After end_doc the drawing calls do nothing, while save still writes the document.
 */
#include "platform/forms/print_job.h"

#include <cmath>

#include "platform/pdf/document.h"

namespace brenvox::forms {

namespace {

constexpr float kTwipsPerPoint = 20.0f;
// A font's average character width as font tables define it: the widths of
// the lower-case letters and the blank, weighted by how often each occurs in
// text (per thousand). Columns counted in it land where the system's do.
struct LetterWeight {
  char letter;
  int weight;
};
constexpr LetterWeight kLetterWeights[] = {
    {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
    {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
    {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};
// The sum of the weights above; the two must change together, or the average width is scaled
// wrongly.
constexpr int kWeightTotal = 1000;

// The standard PDF font that stands for a printer font.
std::string pdf_font_name(const Font& font) {
  const bool serif = font.name.find("Times") != std::string::npos;
  if (serif) return font.bold ? "Times-Bold" : "Times-Roman";
  return font.bold ? "Helvetica-Bold" : "Helvetica";
}

void set_fill(pdf::Document& document, Rgb c) { document.set_fill_rgb(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// PDF pages have their origin at the bottom left with y growing upward, so pdf_y subtracts from
// the paper height. The printable corner (0, 0) becomes x = 360 / 20 = 18 and y = (16838 - 360) /
// 20 = 823.9 points.
float pdf_x(int twips) { return float(kPrinterMargin + twips) / kTwipsPerPoint; }
float pdf_y(int twips) { return float(kPaperHeight - kPrinterMargin - twips) / kTwipsPerPoint; }

}  // namespace

// The callback given to the document holds this object's address, so a job must stay where it was
// built; the header deletes copying.
PrintJob::PrintJob(std::string title)
    : title_(std::move(title)),
      document_(std::make_unique<pdf::Document>(
          pdf::Limits{}, [this](const std::string& message) { problem(message); })) {
  document_->set_creator(title_);
  document_->begin_page(1);
  set_font(font_);
}

// Defined here because the header only forward declares pdf::Document, and the unique pointer
// needs the complete type to delete it.
PrintJob::~PrintJob() = default;

void PrintJob::problem(const std::string& message) { problems_.push_back(message); }

void PrintJob::set_scale(double width, double height) {
  // Zero stands for no user scale, and a negative size is treated the same way. Each direction
  // falls back to twips on its own.
  scale_width_ = width > 0 ? width : 0;
  scale_height_ = height > 0 ? height : 0;
}

double PrintJob::scale_width() const { return scale_width_ > 0 ? scale_width_ : kPrintableWidth; }
double PrintJob::scale_height() const { return scale_height_ > 0 ? scale_height_ : kPrintableHeight; }

int PrintJob::to_twips_x(double units) const {
  // With a scale 100 units wide, 50 units become 50 * 11186 / 100 = 5593 twips. Without a scale
  // the factor is 1 and only the rounding remains.
  return int(std::lround(units * kPrintableWidth / scale_width()));
}
int PrintJob::to_twips_y(double units) const {
  return int(std::lround(units * kPrintableHeight / scale_height()));
}
double PrintJob::from_twips_x(int twips) const { return twips * scale_width() / kPrintableWidth; }
double PrintJob::from_twips_y(int twips) const { return twips * scale_height() / kPrintableHeight; }

void PrintJob::set_font(Font font) {
  font_ = std::move(font);
  document_->set_font(pdf_font_name(font_), font_.size);
}

double PrintJob::current_x() const { return from_twips_x(x_); }
double PrintJob::current_y() const { return from_twips_y(y_); }
void PrintJob::set_current_x(double x) { x_ = to_twips_x(x); }
void PrintJob::set_current_y(double y) { y_ = to_twips_y(y); }

int PrintJob::average_char_width() const {
  float points = 0;
  // Widths are measured in the document's current font, so the result, and with it the column
  // positions, follows set_font.
  for (const LetterWeight& w : kLetterWeights) points += document_->text_width({&w.letter, 1}) * float(w.weight);
  return int(std::lround(points / kWeightTotal * kTwipsPerPoint));
}

// A 10 point font gives 10 * 1.15 * 20 = 230 twips.
int PrintJob::line_height() const { return int(std::lround(font_.size * 1.15f * kTwipsPerPoint)); }

void PrintJob::tab_to_column(int column) { x_ = column * average_char_width(); }

void PrintJob::print(std::string_view text) {
  if (ended_) return;
  // Recorded before the position moves, so x is the start of the text. An empty text is recorded
  // too, though nothing is drawn for it.
  texts_.push_back({page_, x_, y_, std::string(text), font_, color_});
  if (!text.empty() && font_.size > 0) {
    // The fill colour is set for each text because a picture may have left another one in the
    // document.
    set_fill(*document_, color_);
    document_->begin_text();
    // The position is the top of the line while PDF text is placed by its baseline, one ascent
    // lower.
    float baseline = pdf_y(y_) - document_->font_ascent();
    document_->write_text(pdf_x(x_), baseline, 0, text);
    document_->end_text();
  }
  x_ += int(std::lround(document_->text_width(text) * kTwipsPerPoint));
}

void PrintJob::end_line() {
  x_ = 0;
  // Uses the font current at this moment. Starting a new page is left to the caller.
  y_ += line_height();
}

void PrintJob::rule(double x1, double x2, double y) {
  if (ended_) return;
  PrintedRule r{page_, to_twips_x(x1), to_twips_x(x2), to_twips_y(y)};
  rules_.push_back(r);
  document_->move_to(pdf_x(r.x1), pdf_y(r.y));
  document_->line_to(pdf_x(r.x2), pdf_y(r.y));
  document_->stroke();
}

// x and y are twips from the printable corner, while the canvas counts in pixels.
void PrintJob::draw_canvas(const Canvas& canvas, int x, int y) {
  for (const DrawOp& op : canvas.ops()) {
    const int left = x + op.rect.left * kTwipsPerPixel;
    const int top = y + op.rect.top * kTwipsPerPixel;
    switch (op.kind) {
      case DrawOp::Kind::fill_rect: {
        set_fill(*document_, op.color);
        const float w = float(op.rect.width * kTwipsPerPixel) / kTwipsPerPoint;
        const float h = float(op.rect.height * kTwipsPerPixel) / kTwipsPerPoint;
        // Subtracting the height gives the lower edge, since y grows upward on the page.
        document_->rectangle(pdf_x(left), pdf_y(top) - h, w, h, 0);
        document_->fill_stroke();
        break;
      }
      case DrawOp::Kind::line:
        document_->move_to(pdf_x(left), pdf_y(top));
        document_->line_to(pdf_x(x + op.rect.right() * kTwipsPerPixel),
                           pdf_y(y + op.rect.bottom() * kTwipsPerPixel));
        document_->stroke();
        break;
      case DrawOp::Kind::text: {
        // set_font overwrites font_, so the job's own font is kept aside and put back for the
        // prints that follow.
        Font saved = font_;
        set_font(op.font);
        set_fill(*document_, op.color);
        document_->begin_text();
        document_->write_text(pdf_x(left), pdf_y(top) - document_->font_ascent(), 0, op.text);
        document_->end_text();
        texts_.push_back({page_, left, top, op.text, op.font, op.color});
        set_font(saved);
        break;
      }
      case DrawOp::Kind::picture:
        // A nested picture is drawn from its own corner, so offsets add up with depth; its texts
        // are recorded like the others.
        if (op.picture) draw_canvas(op.picture->drawing(), left, top);
        break;
      case DrawOp::Kind::invert_rect:
        break;  // paper cannot invert
    }
  }
}

void PrintJob::draw_picture(const Picture& picture, double x, double y) {
  if (ended_) return;
  draw_canvas(picture.drawing(), to_twips_x(x), to_twips_y(y));
}

void PrintJob::new_page() {
  if (ended_) return;
  ++page_;
  document_->begin_page(page_);
  // A PDF page does not inherit the font of the page before, so it is selected again before any
  // text.
  set_font(font_);
  x_ = 0;
  y_ = 0;
}

void PrintJob::end_doc() { ended_ = true; }

bool PrintJob::save(const std::string& path) { return document_->save(path); }

}  // namespace brenvox::forms
