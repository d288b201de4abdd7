// The toolbars' sketches (see toolbar_pictures.h). Coordinates are pixels
// of the 16 x 16 square, corners included.
#include "app/forms/toolbar_pictures.h"

#include <memory>

#include "platform/forms/canvas.h"

namespace tavrel::master_data {

namespace {

using brenvox::forms::Rgb;

// Paints one small picture for each requested sketch and appends it to an image list.
// add_toolbar_pictures makes a fresh picture, wraps its canvas in a Pen and lets draw choose the
// calls for the sketch. Pen turns corner coordinates into canvas calls and offers the shapes that
// several sketches build on, such as the page, the table and the dial. Nothing is layered or
// remembered, so a later call simply covers an earlier one and the order of calls within a sketch
// matters.
constexpr int kSize = 16;

constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kSilver{200, 200, 200};
constexpr Rgb kNavy{0, 60, 160};
constexpr Rgb kSky{150, 200, 255};
constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kGreen{0, 140, 0};
constexpr Rgb kPale{200, 240, 200};
constexpr Rgb kGold{240, 200, 0};
constexpr Rgb kBrown{140, 80, 20};
constexpr Rgb kTeal{0, 130, 140};

// Borrows the canvas by reference and must not outlive the picture that owns it.
class Pen {
 public:
  explicit Pen(brenvox::forms::Canvas& canvas) : canvas_(canvas) {}
  void line(int x1, int y1, int x2, int y2, Rgb color) { canvas_.line(x1, y1, x2, y2, color); }
  // fill_rect takes a width and height, while both corners here belong to the area, hence the + 1:
  // columns 6 to 9 make a width of 4.
  void fill(int x1, int y1, int x2, int y2, Rgb color) { canvas_.fill_rect({x1, y1, x2 - x1 + 1, y2 - y1 + 1}, color); }
  void frame(int x1, int y1, int x2, int y2, Rgb color) {
    line(x1, y1, x2, y1, color);
    line(x1, y2, x2, y2, color);
    line(x1, y1, x1, y2, color);
    line(x2, y1, x2, y2, color);
  }
  void box(int x1, int y1, int x2, int y2, Rgb inside, Rgb border = kInk) {
    // The fill covers the edge pixels too, so the frame has to come after it.
    fill(x1, y1, x2, y2, inside);
    frame(x1, y1, x2, y2, border);
  }
  // A line two pixels thick, for marks that must read at a glance.
  void stroke(int x1, int y1, int x2, int y2, Rgb color) {
    line(x1, y1, x2, y2, color);
    // The second pass lies one pixel to the right, so a stroke reaches column x2 + 1; leave room
    // for it at the right edge.
    line(x1 + 1, y1, x2 + 1, y2, color);
  }
  // A ring in the square whose corners are (x1, y1) and (x2, y2), its
  // corners cut off.
  void ring(int x1, int y1, int x2, int y2, Rgb inside, Rgb border = kInk) {
    // The inside is filled first, since the four single pixels at the end recolour its corners as
    // border. For corners (1, 1) and (10, 10) the fill spans 2 to 9, the sides run from 3 to 8,
    // and the pixels at (2, 2), (9, 2), (2, 9) and (9, 9) join them, leaving (1, 1) and its
    // neighbours on the edge untouched.
    fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, inside);
    line(x1 + 2, y1, x2 - 2, y1, border);
    line(x1 + 2, y2, x2 - 2, y2, border);
    line(x1, y1 + 2, x1, y2 - 2, border);
    line(x2, y1 + 2, x2, y2 - 2, border);
    line(x1 + 1, y1 + 1, x1 + 1, y1 + 1, border);
    line(x2 - 1, y1 + 1, x2 - 1, y1 + 1, border);
    line(x1 + 1, y2 - 1, x1 + 1, y2 - 1, border);
    line(x2 - 1, y2 - 1, x2 - 1, y2 - 1, border);
  }
  void text(int x, int y, const char* text, Rgb color) {
    canvas_.text(x, y, text, brenvox::forms::Font{"Arial", 7.0f, true}, color);
  }

  // The shapes several pictures share.
  void page() {
    box(3, 1, 12, 14, kPaper);
    line(9, 1, 12, 4, kInk);
    // These two calls wipe the box's border outside the slanted line: columns 10 to 12 in rows 1
    // and 2, then column 12 down to row 3. They must follow the box, which would otherwise draw
    // the square corner again.
    fill(10, 1, 12, 2, kPaper);
    line(12, 1, 12, 3, kPaper);
  }
  void ruled_page() {
    page();
    for (int y : {5, 7, 9, 11}) line(5, y, 10, y, kGrey);
  }
  void table(int shaded_column) {
    box(1, 2, 14, 13, kPaper);
    // Column 0 shades x from 2 to 5, column 1 from 6 to 9 and column 2 from 10 to 13; a negative
    // number shades nothing. The shade goes down before the rules, which would otherwise vanish
    // under it.
    if (shaded_column >= 0) fill(2 + shaded_column * 4, 3, 5 + shaded_column * 4, 12, kSky);
    line(1, 5, 14, 5, kInk);
    for (int y : {8, 11}) line(2, y, 13, y, kGrey);
    for (int x : {5, 10}) line(x, 3, x, 12, kGrey);
  }
  void dial() {
    ring(1, 1, 14, 14, kPaper, kNavy);
    for (int x : {4, 7, 10}) line(x, 4, x, 4, kInk);
  }
  void play(int left, int top, int height, Rgb color) {
    // Each column starts one pixel lower and ends one higher than the one before, which makes a
    // triangle pointing right. With top 2 and height 11 the first column covers rows 2 to 13 and
    // the sixth and last rows 7 to 8.
    for (int i = 0; i <= height / 2; ++i) line(left + i, top + i, left + i, top + height - i, color);
  }

 private:
  brenvox::forms::Canvas& canvas_;
};

// There is no default branch: a sketch added to the enum without a case here leaves its picture
// empty, yet the picture still takes its number in the list.
void draw(Pen& pen, Sketch sketch) {
  switch (sketch) {
    case Sketch::none:
      break;
    case Sketch::new_page:
      pen.page();
      pen.line(12, 9, 15, 12, kGold);
      pen.line(15, 9, 12, 12, kGold);
      pen.line(11, 11, 15, 11, kGold);
      break;
    case Sketch::folder:
      pen.box(1, 4, 14, 13, kGold);
      pen.box(1, 2, 6, 4, kGold);
      break;
    case Sketch::disk:
      pen.box(1, 1, 14, 14, kNavy);
      pen.box(4, 1, 11, 6, kPaper);
      pen.box(4, 9, 11, 14, kSilver);
      pen.fill(8, 10, 9, 13, kNavy);
      break;
    case Sketch::printer:
      pen.box(4, 1, 11, 6, kPaper);
      pen.box(1, 6, 14, 11, kSilver);
      // The front sheet comes after the body so that it covers rows 10 and 11 of it, as the body
      // covers the lower edge of the sheet behind.
      pen.box(4, 10, 11, 14, kPaper);
      pen.fill(12, 7, 13, 8, kGreen);
      break;
    case Sketch::cross:
      pen.stroke(2, 2, 12, 12, kRed);
      pen.stroke(12, 2, 2, 12, kRed);
      pen.line(2, 3, 11, 12, kRed);
      pen.line(13, 3, 4, 12, kRed);
      break;
    case Sketch::two_pages:
      pen.box(1, 1, 9, 10, kPaper);
      pen.box(6, 5, 14, 14, kSky);
      break;
    case Sketch::magnifier:
      pen.ring(1, 1, 10, 10, kSky);
      pen.stroke(9, 9, 13, 13, kBrown);
      pen.stroke(10, 9, 14, 13, kBrown);
      break;
    case Sketch::note:
      pen.box(2, 2, 13, 13, {255, 250, 150});
      for (int y : {5, 8}) pen.line(4, y, 11, y, kGrey);
      pen.line(4, 11, 8, 11, kGrey);
      break;
    case Sketch::plus:
      pen.fill(6, 2, 9, 13, kGreen);
      pen.fill(2, 6, 13, 9, kGreen);
      break;
    case Sketch::database:
      pen.box(2, 3, 13, 13, kTeal);
      pen.line(3, 2, 12, 2, kInk);
      pen.line(2, 6, 13, 6, kPaper);
      pen.line(2, 9, 13, 9, kPaper);
      break;
    case Sketch::hammer:
      pen.box(2, 2, 11, 5, kSilver);
      pen.box(6, 6, 8, 14, kBrown);
      break;
    case Sketch::meter:
      pen.dial();
      pen.stroke(7, 9, 10, 4, kRed);
      // The hub is drawn last to cover the needle's lower end.
      pen.fill(6, 8, 8, 10, kInk);
      break;
    case Sketch::chart_page:
      pen.page();
      pen.fill(5, 9, 6, 12, kRed);
      pen.fill(7, 6, 8, 12, kGreen);
      pen.fill(9, 8, 10, 12, kNavy);
      break;
    case Sketch::grid_left:
      pen.table(0);
      break;
    case Sketch::grid_center:
      pen.table(1);
      break;
    case Sketch::grid_right:
      pen.table(2);
      break;
    case Sketch::grid_plus:
      pen.table(-1);
      pen.fill(10, 7, 11, 14, kGreen);
      pen.fill(7, 10, 14, 11, kGreen);
      break;
    case Sketch::grid_percent:
      pen.table(-1);
      pen.text(7, 6, "%", kRed);
      break;
    case Sketch::choices:
      for (int y : {3, 7, 11}) {
        pen.fill(2, y, 4, y + 2, kNavy);
        pen.line(6, y + 1, 13, y + 1, kInk);
      }
      break;
    case Sketch::envelope:
      pen.box(1, 3, 14, 12, kPaper);
      pen.line(1, 3, 7, 8, kInk);
      pen.line(14, 3, 8, 8, kInk);
      break;
    case Sketch::run:
      pen.play(4, 2, 11, kGreen);
      break;
    case Sketch::signed_page:
      pen.ruled_page();
      pen.line(4, 13, 6, 11, kNavy);
      pen.line(6, 11, 8, 13, kNavy);
      pen.line(8, 13, 11, 11, kNavy);
      break;
    case Sketch::exchange_page:
      pen.page();
      pen.line(5, 6, 10, 6, kNavy);
      pen.line(8, 4, 10, 6, kNavy);
      pen.line(5, 10, 10, 10, kRed);
      pen.line(5, 10, 7, 12, kRed);
      break;
    case Sketch::closed_page:
      pen.ruled_page();
      pen.box(7, 9, 14, 14, kGold);
      // The frame's bottom edge falls on row 9, the top edge of the box, so the two join without a
      // gap.
      pen.frame(9, 6, 12, 9, kInk);
      break;
    case Sketch::euro_page:
      pen.page();
      pen.text(5, 4, "\x80", kGreen);
      break;
    case Sketch::minus_page:
      pen.ruled_page();
      pen.fill(7, 10, 14, 12, kRed);
      break;
    case Sketch::banknote:
      pen.box(1, 4, 14, 11, kPale, kGreen);
      pen.ring(5, 5, 10, 10, kPaper, kGreen);
      break;
    case Sketch::card:
      pen.box(1, 3, 14, 12, {255, 245, 220});
      pen.fill(3, 5, 5, 7, kBrown);
      pen.fill(2, 8, 6, 10, kNavy);
      for (int y : {6, 9}) pen.line(8, y, 12, y, kGrey);
      break;
    case Sketch::meter_question:
      pen.dial();
      pen.text(5, 5, "?", kRed);
      break;
    case Sketch::meter_swap:
      pen.dial();
      pen.line(4, 7, 11, 7, kGreen);
      pen.line(9, 5, 11, 7, kGreen);
      pen.line(4, 10, 11, 10, kRed);
      pen.line(4, 10, 6, 12, kRed);
      break;
    case Sketch::plus_page:
      pen.page();
      pen.fill(8, 7, 9, 14, kGreen);
      pen.fill(5, 10, 12, 11, kGreen);
      break;
    case Sketch::percent_page:
      pen.page();
      pen.text(5, 5, "%", kRed);
      break;
    case Sketch::fiscal_card:
      pen.box(0, 3, 15, 12, kPale, kGreen);
      pen.text(2, 4, "CF", kInk);
      break;
    case Sketch::invoice:
      pen.ruled_page();
      pen.stroke(5, 12, 9, 12, kInk);
      break;
    case Sketch::eye:
      pen.line(1, 8, 5, 4, kInk);
      pen.line(5, 4, 10, 4, kInk);
      pen.line(10, 4, 14, 8, kInk);
      pen.line(1, 8, 5, 12, kInk);
      pen.line(5, 12, 10, 12, kInk);
      pen.line(10, 12, 14, 8, kInk);
      // Inside and border share one colour, which turns the ring into a solid disc.
      pen.ring(5, 5, 10, 11, kNavy, kNavy);
      break;
  }
}

}  // namespace

void add_toolbar_pictures(brenvox::forms::ImageList& images, std::span<const Sketch> sketches) {
  for (const Sketch sketch : sketches) {
    // Each sketch needs a picture of its own, because the list receives the pointer itself. The
    // drawing is finished before the pointer is moved away.
    auto picture = std::make_shared<brenvox::forms::Picture>(kSize, kSize);
    Pen pen(picture->drawing());
    draw(pen, sketch);
    images.add(std::move(picture));
  }
}

}  // namespace tavrel::master_data
