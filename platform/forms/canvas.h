// A pixel drawing surface as a list of drawing operations: picture boxes and
// forms paint on one, pictures (images made of drawing) are one, and every
// backend replays the list (Qt on the screen, the PDF printer on a page, the
// headless driver only reads it). Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/geometry.h"

namespace brenvox::forms {

struct Font {
  std::string name = "MS Sans Serif";
  float size = 8.25f;  // points
  bool bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

class Picture;

// Colour replacements applied while a picture is copied.
struct ColorSwap {
  Rgb from;
  Rgb to;
};

struct DrawOp {
  enum class Kind { fill_rect, line, text, picture, invert_rect };
  Kind kind = Kind::fill_rect;
  Rect rect;            // fill and invert: the box; line: from (left, top) to (right(), bottom())
  Rgb color;
  std::string text;     // text: drawn with its top-left at (rect.left, rect.top)
  Font font;
  std::shared_ptr<const Picture> picture;  // picture: source box in rect_source
  Rect source;
  std::vector<ColorSwap> swaps;
};

class Canvas {
 public:
  void clear() { ops_.clear(); ++revision_; }
  void fill_rect(Rect box, Rgb color);
  void line(int x1, int y1, int x2, int y2, Rgb color);
  void text(int x, int y, std::string text, const Font& font, Rgb color);
  // The part `source` of the picture with its top-left corner at (x, y).
  void picture(std::shared_ptr<const Picture> picture, Rect source, int x, int y,
               std::vector<ColorSwap> swaps = {});
  // Inverts the colours already drawn in the box (the progress bar's pen).
  void invert_rect(Rect box);

  const std::vector<DrawOp>& ops() const { return ops_; }
  // Changes with every drawing, so that a backend knows when to repaint.
  std::uint64_t revision() const { return revision_; }
  // The texts drawn, in order: what tests read.
  std::vector<std::string> texts() const;

 private:
  std::vector<DrawOp> ops_;
  std::uint64_t revision_ = 0;
};

// An image of a given size in pixels, drawn with the operations of a canvas.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Canvas& drawing() { return drawing_; }
  const Canvas& drawing() const { return drawing_; }

 private:
  int width_;
  int height_;
  Canvas drawing_;
};

// Text measures in pixels. The headless backend uses fixed-width metrics so
// that layouts are testable; the Qt backend measures with the real font.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int text_width(std::string_view text, const Font& font) const = 0;
  virtual int text_height(const Font& font) const = 0;
};

// Every character as wide as half the font's pixel height, lines 1.2 times
// the pixel height.
class FixedTextMetrics : public TextMetrics {
 public:
  int text_width(std::string_view text, const Font& font) const override;
  int text_height(const Font& font) const override;
  static int char_width(const Font& font);
};

}  // namespace brenvox::forms
