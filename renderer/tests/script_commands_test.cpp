// Each command of the print script, rendered and read back from the PDF.
#include <algorithm>
#include <cmath>
#include <set>

#include "renderer/tests/stampa_fixture.h"
#include "renderer/tests/support/jpeg_fixture.h"

namespace brenvox::testing {
namespace {

using namespace std::string_literals;

// Scripts measure y upwards from the bottom of the page, while the word boxes measure it downwards
// from the top. Subtracting from this height converts one into the other: script height 745 is 97
// from the top.
constexpr double kPageHeight = 842;

// Matches the whole word and gives the first one on duplicates, or nullptr. The pointer leads into
// the caller's vector, so that vector must outlive it and stay unchanged.
const PdfWord* find_word(const std::vector<PdfWord>& words, const std::string& text) {
  auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
  return it == words.end() ? nullptr : &*it;
}

// The baseline at script height y lies inside the word's box.
void expect_on_baseline(const PdfWord& w, double y) {
  // For y = 745 the baseline is 97 from the top. The box must begin above it, where the letters
  // rise, and end below it, where the descent reaches.
  EXPECT_LT(w.y_min, kPageHeight - y) << w.text;
  EXPECT_GT(w.y_max, kPageHeight - y) << w.text;
}

// Sorting frees the comparison from the order in which words are read back. It goes by byte value,
// so capitals come before small letters, and the footer's three words are included.
std::vector<std::string> sorted_words(const std::string& pdf, int page) {
  std::vector<std::string> texts;
  for (const auto& w : pdf_words(pdf, page)) texts.push_back(w.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}

// Comparing whole files catches differences that reading back the text would miss. The variants
// run under another script name, so equality also needs that name to stay out of the PDF.
TEST_F(StampaTest, LineVariantsGiveTheSamePdf) {
  const std::string reference = render(
      "FF\nBT\nSFTimes-Bold|8\nPT 30|745|Il luogo di fornitura e' in : \nET\nDB 35|360|520|20\nSK\n");
  // Without this check a blank reference would match variants that draw nothing either.
  ASSERT_NE(pdf_text(reference, 1).find("Il luogo"), std::string::npos);
  struct Case {
    const char* what;
    // A std::string, because one case holds a NUL byte that would end a plain C string. That
    // literal is also split after the byte 01, since the E of ET is a hex digit and would join the
    // escape.
    std::string script;
  } cases[] = {
      {"CR LF", "FF\r\nBT\r\nSFTimes-Bold|8\r\nPT 30|745|Il luogo di fornitura e' in : \r\nET\r\n"
                "DB 35|360|520|20\r\nSK\r\n"},
      {"bare CR, no final line end",
       "FF\rBT\rSFTimes-Bold|8\rPT 30|745|Il luogo di fornitura e' in : \rET\rDB 35|360|520|20\rSK"},
      {"other control bytes end lines",
       "FF\tBT\x0bSFTimes-Bold|8\x0cPT 30|745|Il luogo di fornitura e' in : \x01" "ET\nDB 35|360|520|20\0SK"s},
      {"ignored lines",
       "EP 1|2\nFF\nbt\n BT\nBT\nCF x|y\nNE\nDE 1\nSFTimes-Bold|8\nPR a\nPG 2\nZZ 4|5\n\n\n"
       "PT 30|745|Il luogo di fornitura e' in : \nET\nsk\nDB 35|360|520|20\nSK\n"},
      {"one-byte lines do nothing", "F\nFF\nB\nBT\nS\nSFTimes-Bold|8\nP\nPT 30|745|Il luogo di fornitura e' in : \n"
                                    "E\nET\nD\nDB 35|360|520|20\nS\nSK\nF\n"},
  };
  for (const Case& c : cases) {
    std::string pdf = render(c.script, "variant.txt");
    EXPECT_EQ(bytes_of(pdf), bytes_of(reference)) << c.what;
  }
}

TEST_F(StampaTest, TabEndsTheTextAndStartsANewLine) {
  // The FF after the tab counts as a command of its own, hence the second page.
  std::string pdf = render("FF\nBT\nSFTimes-Roman|10\nPT 30|700|before\tFF\nET\n");
  EXPECT_EQ(pdf_page_count(pdf), 2);
  EXPECT_NE(pdf_text(pdf, 1).find("before"), std::string::npos);
}

TEST_F(StampaTest, TextAtThePositionsTheScriptGives) {
  std::string pdf = render(
      "FF\nBT\nSFTimes-Roman|10\n"
      "PT 30|745|Plain\n"
      "PT  200 | 300|Turned|90\n"
      "PT 400|745\n"
      "PT 30|600|caf\xe8 \x80 (a\\b)\n"
      "TB 100|500|200|18|0|0|Left\n"
      "TB 100|480|200|18|0|1|Centre\n"
      "TB 100|460|200|18|0|2|Right\n"
      "TB 100|440|200|18|0|7|Seven\n"
      "TB 100|420|200|18|0|0\n"
      "TB 100|400|200|30|0|3|aa bb cc\n"
      "TB 100|300|30|18|0|0|one two three\n"
      "TB 300|300|30|50|0|0|uno due tre\n"
      "ET\n");
  auto words = pdf_words(pdf, 1);
  const PdfWord* plain = find_word(words, "Plain");
  ASSERT_TRUE(plain);
  EXPECT_NEAR(plain->x_min, 30, 0.5);
  expect_on_baseline(*plain, 745);

  // Turned by 90 degrees about (200, 300): it reads upwards from there.
  const PdfWord* turned = find_word(words, "Turned");
  ASSERT_TRUE(turned);
  // Read upwards, the word starts at its lowest point, so the bottom of its box is at script
  // height 300.
  EXPECT_NEAR(turned->y_max, kPageHeight - 300, 0.5);
  // After the turn the baseline is the vertical x = 200, with the letters rising to its left and
  // their descent to its right.
  EXPECT_LT(turned->x_min, 200);
  EXPECT_GT(turned->x_max, 199);

  // Windows-1252 bytes print as written; parentheses and backslash are text.
  EXPECT_TRUE(find_word(words, "caf\u00e8"));
  EXPECT_TRUE(find_word(words, "\u20ac"));
  EXPECT_TRUE(find_word(words, "(a\\b)"));

  // Box 100..300 wide; the first baseline is the ascent (6.83) below the top.
  const PdfWord* left = find_word(words, "Left");
  const PdfWord* centre = find_word(words, "Centre");
  const PdfWord* right = find_word(words, "Right");
  const PdfWord* seven = find_word(words, "Seven");
  ASSERT_TRUE(left && centre && right && seven);
  EXPECT_NEAR(left->x_min, 100, 0.5);
  // The alignment field selects left (0), centre (1), right (2) or justified (3); the unknown 7
  // falls back to left. The centre is (100 + 300) / 2 = 200.
  EXPECT_NEAR((centre->x_min + centre->x_max) / 2, 200, 0.5);
  EXPECT_NEAR(right->x_max, 300, 0.5);
  EXPECT_NEAR(seven->x_min, 100, 0.5);
  // The box starts at 500 and is 18 high, so its top is 518 and the baseline 518 - 6.83 = 511.17.
  expect_on_baseline(*left, 518 - 6.83);
  // What remains of the word's box below the baseline is the descent, 2.17 at this size.
  EXPECT_NEAR(left->y_max - (kPageHeight - (518 - 6.83)), 2.17, 0.3);

  // Justified: the last word ends at the box's right edge.
  const PdfWord* aa = find_word(words, "aa");
  const PdfWord* cc = find_word(words, "cc");
  ASSERT_TRUE(aa && cc);
  EXPECT_NEAR(aa->x_min, 100, 0.5);
  EXPECT_NEAR(cc->x_max, 300, 0.5);

  // One line high: only the first line; 50 high: lines 15 apart.
  EXPECT_TRUE(find_word(words, "one"));
  EXPECT_FALSE(find_word(words, "two"));
  EXPECT_FALSE(find_word(words, "three"));
  const PdfWord* uno = find_word(words, "uno");
  const PdfWord* due = find_word(words, "due");
  const PdfWord* tre = find_word(words, "tre");
  ASSERT_TRUE(uno && due && tre);
  // Heights here grow downwards, so the second line has the larger value. Both "due" and "tre" fit
  // on it, which the next check confirms.
  EXPECT_NEAR(due->y_max - uno->y_max, 15, 0.3);
  EXPECT_NEAR(tre->y_max, due->y_max, 0.3);

  // Footer, turned upwards at the left edge, plus the texts above and nothing
  // from the empty "PT" or the box without its text field.
  const PdfWord* footer = find_word(words, "Stampato");
  ASSERT_TRUE(footer);
  EXPECT_NEAR(footer->y_max, kPageHeight - 210, 0.5);
  EXPECT_LT(footer->x_min, 10);
  // In order: footer, "Plain", "Turned", the three Windows-1252 words, the four alignments, the
  // justified words, "one", and the uno-due-tre box, 19 in all.
  EXPECT_EQ(words.size(), 3u + 1 + 1 + 3 + 4 + 3 + 1 + 3);
}

TEST_F(StampaTest, FontsByNameAndTheirFallback) {
  std::string pdf = render(
      "FF\nBT\nSFCourier-Bold|8\nPT 30|700|courier\nSFHelvetica|8\nPT 30|680|helvetica\n"
      "SFVerdana-Bold|8\nPT 30|660|verdana\nSF Times-Bold|8\nPT 30|640|blank\n"
      "SFTimes-Bold\nPT 30|620|sizeless\nET\n");
  // Unknown names print in Times-Roman; a font without size draws nothing.
  EXPECT_EQ(sorted_words(pdf, 1), (std::vector<std::string>{"Stampato", "Tavrel", "blank", "courier", "da:",
                                                         "helvetica", "verdana"}));
  std::vector<std::string> names;
  for (const auto& row : pdf_fonts(pdf)) {
    // Guards the reads of columns 3 and 4 below, the encoding and the embedded flag.
    ASSERT_GE(row.size(), 5u);
    names.push_back(row[0]);
    EXPECT_EQ(row[3], "WinAnsi") << row[0];
    EXPECT_EQ(row[4], "no") << row[0] << " must not be embedded";
  }
  std::sort(names.begin(), names.end());
  // The list is exact: Times-Bold is absent because the blank in "SF Times-Bold" makes it an
  // unknown name, and Times-Roman appears once though two unknown names fell back to it.
  EXPECT_EQ(names, (std::vector<std::string>{"Courier-Bold", "Helvetica", "Times-Roman"}));
}

// The documents' Tahoma faces draw with the sans-serif built-in metrics,
// without the fallback's message; a font map entry for them still wins.
TEST_F(StampaTest, TahomaFacesWithoutAFontMap) {
  const std::string script = "FF\nBT\nSFTahoma-Bold|8\nPT 30|700|bold\nSFTahoma|8\nPT 30|680|plain\nET\n";
  const std::string path = write("Fa.txt", script);
  const ProgramResult run = run_stampa(path);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
  std::set<std::string> names;
  for (const auto& row : pdf_fonts(path + ".pdf")) names.insert(row[0]);
  // The ordinary fallback is Times-Roman, so finding both Helvetica faces shows that plain and
  // bold are each matched to their own.
  EXPECT_TRUE(names.count("Helvetica") && names.count("Helvetica-Bold"));
  EXPECT_EQ(sorted_words(path + ".pdf", 1).size(), 5u);  // both texts and the footer's three words
  const std::string devps = "/usr/share/groff/1.22.4/font/devps/";
  // The checks above need no installed font and have already run; only the font map part depends
  // on this file.
  if (!std::filesystem::exists(devps + "freeeuro.pfa")) GTEST_SKIP() << "no Type 1 font installed";
  // A font map line gives the script's font name, then the metrics file, then the font file.
  write("fontmap.lst", "Tahoma-Bold " + devps + "freeeuro.afm " + devps + "freeeuro.pfa\n");
  bool mapped = false;
  for (const auto& row : pdf_fonts(render(script))) mapped = mapped || row[0].find("FreeEuro") != std::string::npos;
  EXPECT_TRUE(mapped);
}

TEST_F(StampaTest, FontFromTheFontMapIsEmbedded) {
  const std::string devps = "/usr/share/groff/1.22.4/font/devps/";
  if (!std::filesystem::exists(devps + "freeeuro.pfa")) GTEST_SKIP() << "no Type 1 font installed";
  write("fontmap.lst", "Euro-Sign " + devps + "freeeuro.afm " + devps + "freeeuro.pfa\n");
  std::string pdf = render("FF\nBT\nSFEuro-Sign|20\nPT 30|700|\x80\nET\n");
  // Starts as false, so the test fails both when the font is absent from the PDF and when it is
  // listed but not embedded.
  bool embedded = false;
  for (const auto& row : pdf_fonts(pdf))
    if (row[0].find("FreeEuro") != std::string::npos) embedded = row[4] == "yes";
  EXPECT_TRUE(embedded);
}

TEST_F(StampaTest, GrayLinesAndRectangles) {
  std::string pdf = render(
      "FF\nRB 0.5\nDB 100|100|200|50\nFK\n"
      "DB 100|600|200|0\nSK\n"
      "DB 100|500|200|-5|30\nSK\n"
      "DB 100|200|200|20|30\nFK\n"
      "RB 0\nDB 400|700|50|50\nSK\n");
  PageRaster page(pdf, 1);
  // Gray 0.5 of 255 is about 127; the tolerance covers rasterizer rounding.
  EXPECT_NEAR(page.gray_at(200, 125), 127, 8) << "filled with gray 0.5";
  // The outline runs along x = 100, on the border between two pixels, so either may take the ink.
  // The darker of the two is tested.
  EXPECT_LT(std::min(page.gray_at(99.5, 125), page.gray_at(100.5, 125)), 80) << "outline stays black";
  EXPECT_EQ(page.gray_at(200, 160), 255);
  EXPECT_LT(std::min(page.gray_at(200, 599.5), page.gray_at(200, 600.5)), 80) << "line of height 0";
  EXPECT_EQ(page.gray_at(310, 600), 255) << "line as long as the width";
  EXPECT_LT(std::min(page.gray_at(250, 499.5), page.gray_at(250, 500.5)), 80) << "negative height: flat line";
  // This is where a line turned by 30 degrees would pass 100 points along: 100 + 100 cos 30 =
  // 186.6 and 500 + 100 sin 30 = 550.
  EXPECT_EQ(page.gray_at(186.6, 550), 255) << "the angle is not used for a line";
  // Turned by 30 degrees about (100, 200): a point 150 along and 10 across.
  EXPECT_NEAR(page.gray_at(224.9, 283.7), 127, 8);
  // Unturned, the rectangle would cover 100 to 300 by 200 to 220, and this point would be gray.
  EXPECT_EQ(page.gray_at(250, 210), 255) << "not where the unturned rectangle would be";
  EXPECT_EQ(page.gray_at(425, 725), 255) << "stroked only";
}

TEST_F(StampaTest, ImagesSizedPlacedAndStoredOnce) {
  write_jpeg((dir_ / "logo.jpg").string(), 20, 10, 0);
  write("sub/other.jpg", "not a JPEG");
  // The copy has the same bytes but another path, which is enough for it to be stored separately.
  std::filesystem::copy_file(dir_ / "logo.jpg", dir_ / "sub/logo.jpg");
  std::string pdf = render(
      "FF\n"
      "PIlogo.jpg | 100| 600| 0| 100| 0| 0| 0\n"  // 100 wide, height in proportion
      "PIlogo.jpg|100|400|0|0|0|0|0\n"             // one point per pixel
      "PIlogo.jpg|300|400|0|0|0|2|0\n"             // x scale 2, same factor for y
      "PIlogo.jpg|300|600|0|50|80|0|0\n"           // stretched to the box
      "PIlogo.jpg|300|200|90|40|20|0|0\n"          // turned about its corner
      "PIsub\\other.jpg|100|100|0|0|0|0|0\n"
      "PImissing.jpg|100|100|0|0|0|0|0\n"
      "FF\nPIsub\\logo.jpg |100|100|0|0|0|0|0\n"
      "FF\nPIlogo.jpg|100|100|0|0|0|0|0\nBT\nPT 30|50|after\nET\n");
  EXPECT_EQ(pdf_page_count(pdf), 3);
  PageRaster page(pdf, 1);
  // Points just inside and outside each expected area. The 20 by 10 pixel logo covers 100..200 by
  // 600..650 at width 100, 100..120 by 400..410 unscaled, 300..340 by 400..420 at scale 2, and
  // 300..350 by 600..680 stretched. Turned by 90 degrees it covers 280..300 by 200..240. The last
  // probe shows that the bad and the missing picture left no mark.
  struct Probe {
    double x, y;
    bool dark;
  } probes[] = {
      {150, 625, true}, {195, 645, true}, {150, 655, false}, {205, 625, false},
      {110, 405, true}, {125, 405, false}, {110, 412, false},
      {335, 415, true}, {345, 405, false}, {310, 425, false},
      {345, 675, true}, {355, 650, false}, {345, 685, false},
      {290, 230, true}, {310, 230, false}, {290, 245, false},
      {105, 105, false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(page.gray_at(p.x, p.y) < 60, p.dark) << p.x << "," << p.y;
  EXPECT_NE(pdf_text(pdf, 3).find("after"), std::string::npos);

  // Every use of logo.jpg shares one stored image; sub/logo.jpg is its own.
  std::vector<std::string> objects;
  // These two columns together identify the stored object, so drawings of one image give equal
  // strings.
  for (const auto& row : pdf_images(pdf)) objects.push_back(row[10] + " " + row[11]);
  // Five drawings on page 1 and one each on pages 2 and 3, before duplicates are removed.
  EXPECT_EQ(objects.size(), 7u);
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  EXPECT_EQ(objects.size(), 2u);
}

TEST_F(StampaTest, ImagesThatCannotBeDrawnSoundlyAreRefused) {
  write_jpeg((dir_ / "ok.jpg").string(), 20, 10, 0);
  const std::string good = bytes_of((dir_ / "ok.jpg").string());
  std::string zero_wide = good;  // the frame header says 0 pixels wide
  // FF C0 opens a baseline JPEG's frame header. After the marker come two length bytes, one
  // precision byte and two height bytes, so the width is at offsets 7 and 8.
  const size_t frame = zero_wide.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  zero_wide[frame + 7] = zero_wide[frame + 8] = 0;
  write("zero.jpg", zero_wide);
  write("empty.jpg", "");
  write("cut.jpg", good.substr(0, good.size() / 2));
  // In the first drawing, 20 pixels times a scale of 3e38 exceeds the float maximum of about
  // 3.4e38.
  ProgramResult run = run_stampa(write("Fa.txt",
      "FF\n"
      "PIok.jpg|1|1|0|0|0|3e38|3e38\n"  // overflows to an infinite size
      "PIzero.jpg|1|1|0|50|0|0|0\n"
      "PIempty.jpg|1|1|0|50|0|0|0\n"
      "PIcut.jpg|1|1|0|50|0|0|0\n"
      "PIok.jpg|100|100|0|0|0|0|0\n"
      "BT\nPT 30|50|after\nET\n"));
  ASSERT_EQ(run.status, 0);
  const std::string pdf = (dir_ / "Fa.txt.pdf").string();
  EXPECT_TRUE(pdf_is_valid(pdf));
  EXPECT_EQ(pdf_images(pdf).size(), 1u) << "only the sound drawing";
  const std::string bytes = bytes_of(pdf);
  size_t stored = 0;
  // Counts stored objects in the raw bytes, which would also reveal a picture embedded but not
  // drawn. Stepping at by one keeps find from returning the same match again.
  for (size_t at = 0; (at = bytes.find("/Subtype /Image", at)) != std::string::npos; ++at) ++stored;
  EXPECT_EQ(stored, 1u) << "no malformed picture is embedded";
  EXPECT_LT(PageRaster(pdf, 1).gray_at(105, 105), 60);
  EXPECT_NE(pdf_text(pdf, 1).find("after"), std::string::npos);
  for (const char* message : {"image ok.jpg not drawn, its size is out of range",
                              "image zero.jpg is not a readable JPEG", "image empty.jpg is not a readable JPEG",
                              "image cut.jpg is not a readable JPEG"})
    EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
}

TEST_F(StampaTest, AtMost100ImageFiles) {
  write_jpeg((dir_ / "0.jpg").string(), 4, 4, 0);
  std::string script = "FF\n";
  for (int i = 0; i <= 100; ++i) {
    // File 0 is the source and must be skipped, as it cannot be copied onto itself.
    if (i > 0) std::filesystem::copy_file(dir_ / "0.jpg", dir_ / (std::to_string(i) + ".jpg"));
    script += "PI" + std::to_string(i) + ".jpg|" + std::to_string(i * 5) + "|100|0|0|0|0|0\n";
  }
  // The limit counts files, not drawings, so a known image can still be drawn after it is reached.
  script += "PI0.jpg|0|200|0|0|0|0|0\n";
  std::string pdf = render(script);
  EXPECT_EQ(pdf_images(pdf).size(), 101u) << "100 files drawn, the first one again, the 101st refused";
  PageRaster page(pdf, 1);
  // File 99 covers x from 495 to 499 and is the hundredth; the refused file 100 would have started
  // at 500.
  EXPECT_LT(page.gray_at(497, 102), 60);
  EXPECT_EQ(page.gray_at(502, 102), 255);
}

TEST_F(StampaTest, PagesRevisitedAndCounted) {
  // With three pages, PP 0 and PP 9 name none, so the third page stays current. PP 2.9 is cut to
  // 2, and "two" prints there with the font set on page 3. FF after PP 1 still adds its page at
  // the end, as the fourth.
  std::string pdf = render(
      "FF\nFF\nFF\n"
      "PP 0\nBT\nSFTimes-Roman|10\nPT 30|700|zero\nET\n"
      "PP 9\nBT\nPT 30|680|nine\nET\n"
      "PP 2.9\nBT\nPT 30|660|two\nET\n"
      "PP 1\nFF\nBT\nSFTimes-Roman|10\nPT 30|700|four\nET\n");
  EXPECT_EQ(pdf_page_count(pdf), 4);
  EXPECT_EQ(pdf_text(pdf, 1), "Stampato da: Tavrel");
  EXPECT_EQ(pdf_text(pdf, 2), "Stampato da: Tavrel two");
  EXPECT_EQ(pdf_text(pdf, 3), "Stampato da: Tavrel zero nine");
  EXPECT_EQ(pdf_text(pdf, 4), "Stampato da: Tavrel four");
}

TEST_F(StampaTest, AtMost499Pages) {
  std::string full = render(repeat("FF\n", 499));
  EXPECT_EQ(pdf_page_count(full), 499);
  EXPECT_EQ(pdf_info(full, "Page size"), "595 x 842 pts (A4)");
  // The 500th FF adds no page and leaves page 499 current, where the text then lands.
  std::string over = render(repeat("FF\n", 500) + "BT\nSFTimes-Roman|10\nPT 30|700|last\nET\n", "over.txt");
  EXPECT_EQ(pdf_page_count(over), 499);
  EXPECT_EQ(pdf_text(over, 499), "Stampato da: Tavrel last");
}

TEST_F(StampaTest, ScriptsBreakingTheRulesStillGiveValidPdfs) {
  const char* scripts[] = {
      "BT\nPT 30|700|before any page\nET\nDB 1|1|5|5\nSK\nPIx.jpg|1|1\nFF\n",
      "FF\nPT 30|700|outside a block\nSK\nFK\nET\n",
      "FF\nBT\nPT 30|700|open\nFF\nBT\nPT 30|700|open\nPP 1\nBT\n",
      "FF\nDB 1|1|5|5\nFF\nDB 1|1|5|5\nBT\nPT 1|1|x\nPP 1\nDB 2|2|3|3\n",
      "FF\nBT\nBT\nET\nET\nRB 7\nRB -1\nDB 1|1|5|5\nFK\n",
  };
  // No content is checked; render itself expects exit status 0 and a valid PDF.
  for (const char* script : scripts) render(script, "broken.txt");
}

TEST_F(StampaTest, IncludesRunInPlace) {
  // Paths inside an include start from the working folder, not from the including file's own, so
  // b.txt is again named with inc. The blanks after its name are dropped.
  write("inc/a.txt", "BT\nPT 30|700|fromA\nET\nFT inc/missing.txt\nFTinc\\b.txt  \nBT\nPT 30|500|afterB\nET\n");
  write("inc/b.txt", "FF\nBT\nSFTimes-Roman|10\nPT 30|600|fromB\nET\n");
  std::string pdf = render("FF\nFTmissing.txt\nFTinc/a.txt\nBT\nPT 30|400|main\nET\n");
  EXPECT_EQ(pdf_page_count(pdf), 2);
  EXPECT_EQ(pdf_text(pdf, 1), "Stampato da: Tavrel fromA");
  // The page begun in b.txt stays current after both includes return.
  EXPECT_EQ(pdf_text(pdf, 2), "Stampato da: Tavrel fromB afterB main");
}

TEST_F(StampaTest, IncludeThatWouldReenterIsSkipped) {
  // Each run of a file begins one page, so the page count shows the runs.
  write("self.txt", "FF\nFTself.txt\n");
  write("ping.txt", "FF\nFTpong.txt\n");
  write("pong.txt", "FF\nFT./ping.txt\n");
  // The page count is one for self, one each for ping and pong, and one for self again. A finished
  // file may run again; only one still running is skipped, even when spelled "./ping.txt".
  std::string pdf = render("FTself.txt\nFTping.txt\nFTself.txt\n");
  EXPECT_EQ(pdf_page_count(pdf), 4);
}

}  // namespace
}  // namespace brenvox::testing
