// The billing lists and the totals up to a date as the opener shows them:
// the note it clears and the mandatory fields of the totals' run. The faces
// themselves are in job_faces_test.cpp.
#include <gtest/gtest.h>

#include "app/requests/tests/request_mask_fixture.h"

namespace tavrel::requests {
namespace {

using testing::RequestMaskTest;

// The bills, quantities and payments lists show their note empty: the
// opener clears the text the layout writes into it.
TEST_F(RequestMaskTest, TheBillingListsOpenOnThePeriodWithAnEmptyNote) {
  for (int code : {3, 10, 4}) {
    SCOPED_TRACE(code);
    MaskSel& mask = open_job(code, true);
    EXPECT_EQ(mask.Fendrix1(6).input(), "");
    EXPECT_EQ(mask.Fendrix1(5).range(), "P;B;");
    EXPECT_EQ(mask.Fendrix1(4).range(), "F;D;R;S;A;");
    EXPECT_EQ(mask.Codice(6).alignment(), brenvox::forms::Alignment::left);
    EXPECT_EQ(mask.Codice(6).tooltip(), "Alfa documenti");
    if (code == 3) {
      EXPECT_EQ(mask.focused(), &mask.Fendrix1(0));
    }
  }
}

// The totals up to a date need the date and the first reason; the other
// four reasons may stay empty.
TEST_F(RequestMaskTest, TheTotalsToADateNeedTheDateAndTheFirstReason) {
  MaskSel& mask = open_job(3, false);
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(12));
  expect_message("E' obbligatorio riempire il campo Data entro la quale rientrano i documenti ed i movimenti contabili");
  mask.SubPrint();
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(12));
  mask.Fendrix1(12).set_input("31122026");
  expect_message("E' obbligatorio riempire il campo 1.a causale contabile di incasso");
  mask.SubPrint();
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(22));
  EXPECT_TRUE(programs().empty());
  for (int reason = 23; reason <= 26; ++reason) EXPECT_FALSE(mask.Fendrix1(reason).obbligatorio()) << reason;
}

}  // namespace
}  // namespace tavrel::requests
