// The property stream: round trips, the documented byte layout, and streams
// that are cut short or damaged.
#include "controls/inputfield/property_stream.h"

#include <gtest/gtest.h>

namespace brenvox::fendrix {
namespace {

// The documented example: a number field with template "#N = #I", length 4,
// 80 per cent description, lookup columns of 16 characters, a column name
// of 6, navy on cyan, 8.25 pt MS Sans Serif.
FieldProperties lookup_number_field() {
  FieldProperties p;
  p.picture = "#N = #I";
  p.tipo = kind::kNumber;
  p.lunghezza = 4;
  p.perc_stat = 80;
  p.codice = "tabiva.codiceiva";
  p.decodifica = "tabiva.descrizio";
  p.nome = "CODIVA";
  p.fore_color = 0x00800000;
  p.back_color = 0x00FFFF00;
  return p;
}

TEST(PropertyStream, TheDocumentedFieldTakes120BytesInTheStatedOrder) {
  const std::string bytes = write_property_stream(lookup_number_field());
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x07#N = #I", 8));
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x02\0\0\0", 4));              // Tipo
  EXPECT_EQ(bytes.substr(20, 2), std::string("\x01\0", 2));                  // Appearance
  EXPECT_EQ(bytes.substr(22, 3), std::string("\0\0\xFF", 3));                // Obbligatorio, Auto, Maiuscolo
  EXPECT_EQ(bytes.substr(26, 2), std::string("\x50\0", 2));                  // PercStat
  EXPECT_EQ(bytes.substr(71, 8), std::string("\0\0\x80\0\0\xFF\xFF\0", 8));  // ForeColor, BackColor
  EXPECT_EQ(bytes.substr(79, 17), std::string("\0\x03\x52\xE3\x0B\x91\x8F\xCE\x11\x9D\xE3\0\xAA\0\x4B\xB8\x51", 17));
  EXPECT_EQ(bytes.substr(96, 11), std::string("\x01\0\0\0\x90\x01\x44\x42\x01\0\x0D", 11));
  EXPECT_EQ(bytes.substr(107), "MS Sans Serif");
}

TEST(PropertyStream, EveryPropertyRoundTrips) {
  std::vector<FieldProperties> cases;
  cases.push_back({});
  cases.push_back(lookup_number_field());
  FieldProperties all;
  all.picture = "#N like '#S'";
  all.tipo = -1;
  all.lunghezza = 300;
  all.decimali = 7;
  all.appearance = 0;
  all.obbligatorio = true;
  all.auto_complete = true;
  all.maiuscolo = false;
  all.range = "S;N;";
  all.perc_stat = -5;
  all.default_text = "-3,1|";
  all.ordinamento = "D";
  all.fore_color = 0x80000008;  // a system colour
  all.font = {0, kFontItalic | kFontUnderline, 700, 120000, "Arial"};
  cases.push_back(all);
  FieldProperties long_texts;
  long_texts.range = std::string(300, 'r');          // the 16-bit length
  long_texts.picture = std::string(0x10000, 'p');    // the 32-bit length
  long_texts.nome = std::string(254, 'n');           // the longest one-byte length
  cases.push_back(long_texts);
  for (const auto& p : cases) {
    std::string error;
    const auto back = read_property_stream(write_property_stream(p), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, p);
  }
}

TEST(PropertyStream, StringLengthsUseOneThreeOrSevenBytes) {
  struct Case { std::size_t length; std::string prefix; };
  const Case cases[] = {
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {300, std::string("\xFF\x2C\x01", 3)},
      {0xFFFD, std::string("\xFF\xFD\xFF", 3)},
      {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
  };
  for (const auto& c : cases) {
    FieldProperties p;
    p.picture = std::string(c.length, 'x');
    const std::string bytes = write_property_stream(p);
    EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
    // Only the first item grew.
    EXPECT_EQ(bytes.size() - c.prefix.size() - c.length, write_property_stream({}).size() - 1) << c.length;
  }
}

TEST(PropertyStream, AnyTrueByteReadsTrueAndIsWrittenAsTheHostsTrue) {
  std::string bytes = write_property_stream({});
  const std::size_t obbligatorio = 1 + 4 + 4 + 4 + 2;
  bytes[obbligatorio] = '\x01';
  const auto back = read_property_stream(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->obbligatorio);
  EXPECT_EQ(write_property_stream(*back)[obbligatorio], '\xFF');
}

TEST(PropertyStream, DamagedStreamsAreRefused) {
  const std::string whole = write_property_stream(lookup_number_field());
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_FALSE(read_property_stream(whole.substr(0, cut))) << "cut at " << cut;
  }
  EXPECT_FALSE(read_property_stream(whole + "x"));
  std::string other_font = whole;
  other_font[80] ^= 1;
  std::string error;
  EXPECT_FALSE(read_property_stream(other_font, &error));
  EXPECT_EQ(error, "the font is no standard font object");
  // A length that claims more than is there.
  std::string huge(1, '\xFF');
  huge += std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6);
  EXPECT_FALSE(read_property_stream(huge));
}

}  // namespace
}  // namespace brenvox::fendrix
