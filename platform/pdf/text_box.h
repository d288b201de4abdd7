#pragma once
// Laying a text out in a box, line by line, word by word.
#include <functional>
#include <string_view>
#include <vector>

namespace brenvox::pdf {

class Document;

enum class BoxAlignment { left = 0, centre = 1, right = 2, justify = 3 };

// Any alignment number that is none of the four lays out flush left.
BoxAlignment box_alignment(int number);

struct BoxFont {
  std::function<float(std::string_view)> width;  // width of a text in points
  float ascent = 0;        // height of the ascender above the baseline, points
  float descent = 0;       // depth of the descender below the baseline, points (>= 0)
  float line_spacing = 0;  // baseline to baseline, points
};

// A piece of text placed in the box: its start on the baseline, measured from
// the box's lower-left corner along and across the box.
struct PlacedText {
  std::string_view text;
  float x = 0;
  float y = 0;
};

// Lines take words (runs of non-blanks) while the line's text up to the end of
// the word fits the width; a word wider than the box stands alone on its line,
// at the left edge. The first baseline lies the ascent below the top; a next
// line whose descender would reach below the bottom is not laid out, but the
// first line always is. Justified lines with more than one word are placed
// word by word, sharing the free width over the gaps.
std::vector<PlacedText> lay_out_text_box(std::string_view text, float width, float height,
                                         BoxAlignment alignment, const BoxFont& font);

// Lays the text out in the box turned by the angle about (x, y) and writes it
// in the document's current font, size and fill gray.
void write_text_box(Document& doc, float x, float y, float width, float height, float angle,
                    float line_spacing, BoxAlignment alignment, std::string_view text);

}  // namespace brenvox::pdf
