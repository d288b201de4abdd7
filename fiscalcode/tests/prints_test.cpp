// The card facsimile as it reaches the paper: every field of the person
// stands on the card picture, and the card keeps its colours.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fiscalcode/tests/pdf_pixels.h"
#include "fiscalcode/tests/test_folder.h"
#include "fiscalcode/windows/pictures.h"
#include "fiscalcode/windows/prints.h"

namespace brenvox::nerbal {
namespace {

using forms::PrintJob;
using forms::Rgb;

// The values go in by position and are all text, so a change in the order of PersonData's members
// would still compile and mix up the fields.
const PersonData kPerson{"VERDI", "ANNA", "F", "05/03/60", "SANREMO", "IM", "VRDNNA60C45I138E"};
constexpr int kYear = 2026;

TEST(CardFacsimileTest, EveryFieldStandsInsideTheCard) {
  PrintJob job("Tesserino");
  PrintCardFacsimile(job, kPerson, kYear);
  auto card = ProgramBitmap(kCardBitmap);
  ASSERT_NE(card, nullptr);
  // Text positions are in twips, so the picture's size is converted. Using it as the right and
  // bottom edge takes the card to start at the page's origin.
  const int card_right = forms::pixels_to_twips(card->width());
  const int card_bottom = forms::pixels_to_twips(card->height());

  const std::string fields[] = {kPerson.code,  kPerson.surname,  kPerson.given_name,    kPerson.sex,
                                kPerson.place, kPerson.province, kPerson.birth_date, std::to_string(kYear)};
  for (const std::string& field : fields) {
    const forms::PrintedText* printed = nullptr;
    // The whole text must equal the field, and the last match is kept, so a field printed twice is
    // checked at its later place.
    for (const auto& text : job.texts()) {
      if (text.text == field) printed = &text;
    }
    ASSERT_NE(printed, nullptr) << field;
    // A second job serves as the ruler, so measuring does not change the font of the job under
    // test.
    PrintJob measure("measure");
    measure.set_font(printed->font);
    // The width is an estimate, the number of characters times the font's average width, not the
    // exact width of these letters.
    const int right = printed->x + int(field.size()) * measure.average_char_width();
    EXPECT_LE(right, card_right) << field << " runs past the card's right edge";
    EXPECT_LE(printed->y + measure.line_height(), card_bottom) << field << " falls below the card";
  }
}

TEST(CardFacsimileTest, PrintsInColour) {
  testing::TestFolder tmp;
  PrintJob job("Tesserino");
  PrintCardFacsimile(job, kPerson, kYear);
  const std::string pdf = tmp / "card.pdf";
  ASSERT_TRUE(job.save(pdf));
  const auto pixels = testing::pdf_pixels(pdf, 72);
  ASSERT_FALSE(pixels.empty()) << "pdftoppm could not read " << pdf;
  // The card's blue band: a colour no gray can stand for.
  int coloured = 0;
  for (const Rgb& p : pixels) {
    // Gray has equal red, green and blue and fails both tests. A pixel of 90, 110, 160 passes, as
    // 160 is above 150 on both sides.
    if (p.b > p.r + 60 && p.b > p.g + 40) ++coloured;
  }
  EXPECT_GT(coloured, 100) << "the card printed without its colours";
}

}  // namespace
}  // namespace brenvox::nerbal
