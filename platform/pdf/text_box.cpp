/*
 * Breaks a text into lines that fit a box and writes them into a PDF document, turned by an angle.
 * The text is first cut into words kept as index ranges, which are then gathered greedily into
 * lines and placed in the box's own unturned coordinates. Only the last step uses the document,
 * which supplies the font measures and receives each piece rotated about the box corner. The
 * placed pieces are views into the caller's text, so that text must outlive them.
 */
#include "platform/pdf/text_box.h"

#include <algorithm>
#include <cmath>

#include "platform/pdf/document.h"

namespace brenvox::pdf {
namespace {

struct Word {
  size_t begin;
  size_t end;
};

// Only the space character separates words; a tab or newline stays inside its word. " ab  c" gives
// {1, 3} and {5, 6}.
std::vector<Word> split_words(std::string_view text) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t begin = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // Trailing blanks leave begin at the end of the text, which must not become an empty word.
    if (i > begin) words.push_back({begin, i});
  }
  return words;
}

}  // namespace

BoxAlignment box_alignment(int number) {
  return number >= 0 && number <= 3 ? static_cast<BoxAlignment>(number) : BoxAlignment::left;
}

std::vector<PlacedText> lay_out_text_box(std::string_view text, float width, float height,
                                         BoxAlignment alignment, const BoxFont& font) {
  std::vector<PlacedText> placed;
  const std::vector<Word> words = split_words(text);
  float baseline = height - font.ascent;
  size_t next = 0;
  // Blanks before the first word belong to the first line.
  size_t line_start = 0;
  while (next < words.size()) {
    if (!placed.empty()) {
      baseline -= font.line_spacing;
      // With height 30, ascent 8, descent 2 and spacing 10 the baselines are 22, 12 and 2; the
      // next, -8, ends the layout.
      if (baseline - font.descent < 0) break;
    }
    size_t first = next;
    float line_width = font.width(text.substr(line_start, words[first].end - line_start));
    ++next;
    while (next < words.size()) {
      // The blanks before a word are measured with it. With words 20 wide, blanks 5 and a box of
      // 50, the line grows 20, 45, and 70 breaks it.
      float grown = line_width + font.width(text.substr(words[next - 1].end,
                                                        words[next].end - words[next - 1].end));
      if (grown > width) break;
      line_width = grown;
      ++next;
    }
    // An overlong word would make this negative and shift the line left out of the box.
    const float free_width = std::max(0.0f, width - line_width);
    const size_t count = next - first;
    if (alignment == BoxAlignment::justify && count > 1) {
      // Free width 12 over three words gives 6 a gap, so the words shift by 0, 6 and 12.
      const float extra = free_width / static_cast<float>(count - 1);
      for (size_t i = first; i < next; ++i) {
        float before = i == first ? 0.0f
                                  : font.width(text.substr(line_start, words[i].begin - line_start));
        placed.push_back({text.substr(words[i].begin, words[i].end - words[i].begin),
                          before + extra * static_cast<float>(i - first), baseline});
      }
      // The first word keeps the blanks that lead the text.
      placed[placed.size() - count].text = text.substr(line_start, words[first].end - line_start);
    } else {
      float offset = alignment == BoxAlignment::centre  ? free_width / 2
                     : alignment == BoxAlignment::right ? free_width
                                                        : 0.0f;
      placed.push_back({text.substr(line_start, words[next - 1].end - line_start), offset, baseline});
    }
    if (next < words.size()) line_start = words[next].begin;
  }
  return placed;
}

void write_text_box(Document& doc, float x, float y, float width, float height, float angle,
                    float line_spacing, BoxAlignment alignment, std::string_view text) {
  BoxFont font;
  font.width = [&doc](std::string_view t) { return doc.text_width(t); };
  font.ascent = doc.font_ascent();
  font.descent = doc.font_descent();
  font.line_spacing = line_spacing;
  const double turn = angle * M_PI / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  for (const PlacedText& piece : lay_out_text_box(text, width, height, alignment, font)) {
    // At 90 degrees a piece at (0, 20) lands at (x - 20, y).
    doc.write_text(static_cast<float>(x + piece.x * c - piece.y * s),
                   static_cast<float>(y + piece.x * s + piece.y * c), angle, piece.text);
  }
}

}  // namespace brenvox::pdf
