/*
 * Drives a Document through its public calls and judges it by what comes out: return values, text
 * widths, the messages collected by the fixture and the bytes of a saved file. Fonts are told
 * apart by the width of the same string, since the document does not name its current font. The
 * limits are tiny, so that a few calls reach them.
 */
#include "platform/pdf/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace brenvox::pdf {
namespace {

namespace fs = std::filesystem;

class DocumentTest : public ::testing::Test {
 protected:
  // Two pages, two fonts and one image.
  Document doc{Limits{2, 2, 1}, [this](const std::string& m) { messages.push_back(m); }};
  std::vector<std::string> messages;
};

TEST_F(DocumentTest, PagesBeyondTheLimitAreRefusedAndTheCurrentPageStays) {
  EXPECT_FALSE(doc.switch_page(1));
  EXPECT_TRUE(doc.begin_page(1));
  EXPECT_FALSE(doc.begin_page(3)) << "pages are begun in order";
  EXPECT_TRUE(doc.begin_page(2));
  EXPECT_TRUE(doc.begin_page(1)) << "a page already begun is switched to";
  EXPECT_FALSE(doc.begin_page(3));
  EXPECT_FALSE(doc.switch_page(0));
  EXPECT_EQ(doc.page_count(), 2);
  // Four calls are refused above, but the two messages match the begin_page refusals alone;
  // switch_page turns a number down silently.
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(DocumentTest, FontsBeyondTheLimitFallBackToTimesRoman) {
  ASSERT_TRUE(doc.begin_page(1));
  doc.set_font("Courier", 10);
  const float courier = doc.text_width("iiii");
  doc.set_font("Times-Roman", 10);
  const float times = doc.text_width("iiii");
  EXPECT_NE(courier, times);
  // Courier and Times-Roman have used up both font places, so this third one is measured as
  // Times-Roman.
  doc.set_font("Helvetica", 10);
  EXPECT_EQ(doc.text_width("iiii"), times);
  doc.set_font("No-Such-Font", 10);
  EXPECT_EQ(doc.text_width("iiii"), times);
  // Size 0 draws no text, and its measures are 0 to match.
  doc.set_font("Times-Roman", 0);
  EXPECT_EQ(doc.text_width("iiii"), 0);
  EXPECT_EQ(doc.font_ascent(), 0);
}

TEST_F(DocumentTest, MissingImageLeavesTheDocumentUsable) {
  ASSERT_TRUE(doc.begin_page(1));
  doc.draw_jpeg("/nonexistent/a.jpg", 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(messages.size(), 1u);
  std::string path = (fs::temp_directory_path() / ("doc-" + std::to_string(::getpid()) + ".pdf")).string();
  EXPECT_TRUE(doc.save(path)) << "a failed image leaves the document usable";
  fs::remove(path);
}

TEST_F(DocumentTest, FillsKeepTheirColourOrGray) {
  // Uncompressed page contents let the colour operators be searched for as plain text below.
  doc.set_compression(false);
  ASSERT_TRUE(doc.begin_page(1));
  doc.set_fill_rgb(0, 0.5f, 1);
  doc.rectangle(10, 10, 20, 20, 0);
  doc.fill_stroke();
  doc.set_fill_gray(0.25f);
  doc.rectangle(40, 10, 20, 20, 0);
  doc.fill_stroke();
  doc.set_fill_rgb(2, 0, 0);  // limited to 1
  doc.rectangle(70, 10, 20, 20, 0);
  doc.fill_stroke();
  std::string path = (fs::temp_directory_path() / ("rgb-" + std::to_string(::getpid()) + ".pdf")).string();
  ASSERT_TRUE(doc.save(path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  // In PDF, "rg" sets an RGB fill and "g" a gray one, each after its operands.
  EXPECT_NE(bytes.find("0 0.5 1 rg"), std::string::npos);
  EXPECT_NE(bytes.find("0.25 g"), std::string::npos);
  // The red of 2 arrives as 1, and that correction accounts for the single message expected below.
  EXPECT_NE(bytes.find("1 0 0 rg"), std::string::npos);
  EXPECT_EQ(messages.size(), 1u) << "the part out of range is reported";
}

}  // namespace
}  // namespace brenvox::pdf
