/*
 * Each drawing call appends one DrawOp in call order and raises the revision, while the fixed
 * metrics derive text sizes from the font's point size alone.
 */
#include "platform/forms/canvas.h"

#include <cmath>

namespace brenvox::forms {

void Canvas::fill_rect(Rect box, Rgb color) {
  DrawOp op;
  op.kind = DrawOp::Kind::fill_rect;
  op.rect = box;
  op.color = color;
  ops_.push_back(std::move(op));
  ++revision_;
}

void Canvas::line(int x1, int y1, int x2, int y2, Rgb color) {
  DrawOp op;
  op.kind = DrawOp::Kind::line;
  // The extent keeps its sign: a line from (10, 10) to (4, 2) is stored with width -6 and height
  // -8, so its direction survives.
  op.rect = {x1, y1, x2 - x1, y2 - y1};
  op.color = color;
  ops_.push_back(std::move(op));
  ++revision_;
}

void Canvas::text(int x, int y, std::string text, const Font& font, Rgb color) {
  DrawOp op;
  op.kind = DrawOp::Kind::text;
  op.rect = {x, y, 0, 0};
  op.text = std::move(text);
  op.font = font;
  op.color = color;
  ops_.push_back(std::move(op));
  ++revision_;
}

void Canvas::picture(std::shared_ptr<const Picture> picture, Rect source, int x, int y,
                     std::vector<ColorSwap> swaps) {
  DrawOp op;
  op.kind = DrawOp::Kind::picture;
  // The target box takes the source's size, so the operation records no scaling.
  op.rect = {x, y, source.width, source.height};
  op.picture = std::move(picture);
  op.source = source;
  op.swaps = std::move(swaps);
  ops_.push_back(std::move(op));
  ++revision_;
}

void Canvas::invert_rect(Rect box) {
  DrawOp op;
  op.kind = DrawOp::Kind::invert_rect;
  op.rect = box;
  ops_.push_back(std::move(op));
  ++revision_;
}

std::vector<std::string> Canvas::texts() const {
  std::vector<std::string> out;
  for (const DrawOp& op : ops_) {
    if (op.kind == DrawOp::Kind::text) out.push_back(op.text);
  }
  return out;
}

namespace {
// Points to pixels at 96 per inch: 8.25 points give 11.
int pixel_height(const Font& font) { return int(std::lround(font.size * 96.0 / 72.0)); }
}  // namespace

int FixedTextMetrics::char_width(const Font& font) {
  // Integer division turns 11 pixels into 5; the minimum of 1 keeps tiny fonts from measuring
  // zero.
  int w = pixel_height(font) / 2;
  return w > 0 ? w : 1;
}

int FixedTextMetrics::text_width(std::string_view text, const Font& font) const {
  // Counting bytes counts characters, as Windows-1252 uses one byte for each.
  return int(text.size()) * char_width(font);
}

int FixedTextMetrics::text_height(const Font& font) const {
  // A height of 11 pixels gives 13.2, rounded to 13.
  return int(std::lround(pixel_height(font) * 1.2));
}

}  // namespace brenvox::forms
