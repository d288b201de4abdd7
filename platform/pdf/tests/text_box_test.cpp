/*
 * Checks the line breaking and placement of lay_out_text_box against positions worked out by hand.
 * The made-up font turns widths into byte counts, so each expected number follows from simple
 * sums. One table holds the cases, and lay runs each of them and copies the result into comparable
 * pieces.
 */
#include "platform/pdf/text_box.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox::pdf {
namespace {

// Every byte 1 point wide, ascent 7, descent 2, lines 10 apart.
BoxFont mono() {
  BoxFont f;
  f.width = [](std::string_view t) { return static_cast<float>(t.size()); };
  f.ascent = 7;
  f.descent = 2;
  f.line_spacing = 10;
  return f;
}

// Owns its text and compares floats exactly, which works because the expected positions are whole
// numbers or halves.
struct Piece {
  std::string text;
  float x, y;
  bool operator==(const Piece&) const = default;
};

// The alignment goes in as a plain number, so box_alignment and its answer to an unknown value are
// tested too.
std::vector<Piece> lay(std::string_view text, float w, float h, int align) {
  std::vector<Piece> out;
  for (auto& p : lay_out_text_box(text, w, h, box_alignment(align), mono()))
    out.push_back({std::string(p.text), p.x, p.y});
  return out;
}

// GoogleTest finds this by its name and argument type and uses it to show pieces when a comparison
// fails.
void PrintTo(const Piece& p, std::ostream* os) { *os << '"' << p.text << "\"@" << p.x << ',' << p.y; }

// The first baseline is the height less the ascent, 30 - 7 = 23, and the next is 10 lower at 13.
// Centring "aa bb" in 7 leaves 2 points, so x is 1. Justifying "a b c" in 7 shares 4 spare points
// between two gaps, which puts the words at 0, 3 and 6. At height 19 the second baseline is 2, and
// the descent of 2 just reaches the bottom.
TEST(TextBoxLayout, FillsLinesWordByWordAndAligns) {
  struct Case {
    const char* what;
    std::string text;
    float width, height;
    int align;
    std::vector<Piece> expected;
  } cases[] = {
      {"left", "aa bb cc", 5, 30, 0, {{"aa bb", 0, 23}, {"cc", 0, 13}}},
      {"centre", "aa bb cc", 7, 30, 1, {{"aa bb", 1, 23}, {"cc", 2.5, 13}}},
      {"right", "aa bb cc", 7, 30, 2, {{"aa bb", 2, 23}, {"cc", 5, 13}}},
      {"unknown alignment is left", "aa bb", 10, 10, 7, {{"aa bb", 0, 3}}},
      {"justify spreads the gaps, last line too", "a b c dd", 7, 30, 3,
       {{"a", 0, 23}, {"b", 3, 23}, {"c", 6, 23}, {"dd", 0, 13}}},
      {"justify of one word is left", "abc", 7, 10, 3, {{"abc", 0, 3}}},
      {"inner blanks kept, leading blanks belong to the first line", "  a  b", 10, 10, 0,
       {{"  a  b", 0, 3}}},
      {"word wider than the box stands alone at the left", "abcdefgh ij", 4, 30, 2,
       {{"abcdefgh", 0, 23}, {"ij", 2, 13}}},
      {"box one line high keeps the first line only", "aa bb cc", 2, 9, 0, {{"aa", 0, 2}}},
      {"first line drawn even in a box lower than a line", "aa bb", 2, 1, 0, {{"aa", 0, -6}}},
      {"blank text draws nothing", "   ", 10, 10, 0, {}},
      {"next line's descender may touch the bottom", "a b", 1, 19, 0, {{"a", 0, 12}, {"b", 0, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lay(c.text, c.width, c.height, c.align), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace brenvox::pdf
