// The keys each kind of field admits.
#include "controls/inputfield/key_filter.h"

#include <gtest/gtest.h>

#include "controls/inputfield/field_properties.h"
#include "platform/forms/keys.h"

namespace brenvox::fendrix {
namespace {

namespace vk = forms::vk;

// The keypad has its own codes for minus, point and digits, apart from those of the main keys, so
// the filter must know both sets.
constexpr int kNumpadMinus = 109;
constexpr int kNumpadDecimal = 110;
constexpr int kNumpad5 = vk::kNumpad0 + 5;

// One row of the table: stato 1 is normal mode and 0 search mode, and position is the caret
// counted from 0. The last three members have defaults: two decimals, no Shift, and -1 for no
// decimal point typed yet. Values go in by order, so a row that sets separator must also spell out
// decimali and shift.
struct Case {
  int tipo;
  int stato;
  int position;
  const char* input;
  int key;
  bool admitted;
  int decimali = 2;
  bool shift = false;
  int separator = -1;
};

// Both the caret's place and the text already there decide. A minus at 0 is admitted in an empty
// number field but refused before "-1"; in search mode it may stand at 1, behind the comparison.
// In a fiscal code place 6 takes a digit and place 8 a letter. At 16, past the last character, a
// digit is still admitted, so this filter does not limit the length.
TEST(KeyFilter, KeysByKindModeAndPlace) {
  const Case cases[] = {
      // Dates and the other digit kinds.
      {kind::kDate, 1, 0, "", vk::k0 + 3, true},
      {kind::kDate, 1, 0, "", kNumpad5, true},
      {kind::kDate, 1, 0, "", vk::kA, false},
      {kind::kDate, 1, 0, "", vk::kHome, false},
      {kind::kDate, 1, 0, "", vk::kPrior, false},
      {kind::kDate, 1, 0, "", vk::kF1, false},
      {kind::kDate, 0, 0, "", vk::kOem102, true},   // the comparison, first, in search mode
      {kind::kDate, 0, 1, ">", vk::kOem102, false},
      {kind::kDate, 1, 0, "", vk::kOem102, false},
      {kind::kVatNumber, 1, 3, "123", vk::k0, true},
      {kind::kVatNumber, 1, 3, "123", vk::kPeriod, false},
      {kind::kTimestamp, 1, 0, "", vk::kMinus, false},
      {kind::kTimeHhmm, 1, 0, "", vk::k0, true},
      {kind::kTimeHhmmss, 1, 0, "", vk::kHome, false},
      // Numbers: one point when there are decimals, a sign only first.
      {kind::kNumber, 1, 0, "", vk::k0 + 1, true},
      {kind::kNumber, 1, 1, "1", vk::kPeriod, true},
      {kind::kNumber, 1, 1, "1", kNumpadDecimal, true},
      {kind::kNumber, 1, 1, "1", vk::kPeriod, false, 0},           // no decimals
      {kind::kNumber, 1, 3, "1.5", vk::kPeriod, false, 2, false, 1},  // a second point
      {kind::kNumber, 1, 1, "1", vk::kPeriod, false, 2, true},     // Shift makes it another character
      {kind::kNumber, 1, 0, "", vk::kMinus, true},
      {kind::kNumber, 1, 0, "", kNumpadMinus, true},
      {kind::kNumber, 1, 1, "1", vk::kMinus, false},
      {kind::kNumber, 1, 0, "-1", vk::kMinus, false},
      {kind::kNumber, 0, 1, ">", vk::kMinus, true},  // after the comparison
      {kind::kNumber, 0, 2, ">1", vk::kMinus, false},
      {kind::kNumber, 0, 0, "", vk::kOem102, true},
      {kind::kNumber, 1, 0, "", vk::kA, false},
      {kind::kNumber, 1, 0, "", vk::kSpace, false},
      // Fiscal codes: letters and digits at their places.
      {kind::kFiscalCode, 1, 0, "", vk::k0 + 1, false},
      {kind::kFiscalCode, 1, 0, "", vk::kA + 21, true},
      {kind::kFiscalCode, 1, 6, "VRDNNA", vk::kA, false},
      {kind::kFiscalCode, 1, 6, "VRDNNA", vk::k0 + 6, true},
      {kind::kFiscalCode, 1, 8, "VRDNNA60", vk::kA + 2, true},
      {kind::kFiscalCode, 1, 11, "VRDNNA60C45", vk::k0, false},
      {kind::kFiscalCode, 1, 14, "VRDNNA60C45I13", vk::k0 + 8, true},
      {kind::kFiscalCode, 1, 15, "VRDNNA60C45I138", vk::k0, false},
      {kind::kFiscalCode, 1, 16, "VRDNNA60C45I138E", vk::k0, true},
      {kind::kFiscalCode, 1, 0, "", kNumpad5, false},
      // Text: anything.
      {kind::kText, 1, 0, "", vk::kHome, true},
      {kind::kText, 1, 0, "", vk::k0, true},
      {kind::kNone, 1, 0, "", vk::kF1, true},
  };
  for (const auto& c : cases) {
    // Each row gets its own copy, because the filter writes through the pointer when it admits a
    // point.
    int separator = c.separator;
    const KeyContext context{c.tipo, c.stato, c.decimali, c.shift, c.input, c.position, &separator};
    EXPECT_EQ(admits_key(context, c.key), c.admitted)
        << "kind " << c.tipo << " mode " << c.stato << " at " << c.position << " key " << c.key;
  }
}

TEST(KeyFilter, AnAdmittedPointRecordsWhereItWasTyped) {
  int separator = -1;
  // Asserted, because the checks below rely on the place this call stores: the caret behind "12",
  // which is 2.
  ASSERT_TRUE(admits_key({kind::kNumber, 1, 2, false, "12", 2, &separator}, vk::kPeriod));
  EXPECT_EQ(separator, 2);
  // The same variable goes in again, now holding 2, so the point at caret 3 is a second one.
  EXPECT_FALSE(admits_key({kind::kNumber, 1, 2, false, "12.", 3, &separator}, vk::kPeriod));
}

}  // namespace
}  // namespace brenvox::fendrix
