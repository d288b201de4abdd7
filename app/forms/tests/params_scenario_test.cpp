// The general parameters and instalment plans forms on the real engine and
// the demonstration site, driven as a person would, the rows read back
// after each step: the parameters open on the company's row, a change is
// saved into it (a name with double quotes as typed), and the fields locked
// for an operator with code 2 keep their values while the rest is saved; a plan is created, found,
// changed and saved.
#include <gtest/gtest.h>

#include "app/testing/demo_site_fixture.h"

namespace tavrel::master_data {
namespace {

using testing::trimmed;

class ParamsScenario : public testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    site->state.CompanyRecord.AziCd = 1;
  }
  std::string decoded(records::DataForm& form, int field) { return trimmed(form.Fendrix1(field).valdecod()); }
};

TEST_F(ParamsScenario, GeneralParameters) {
  // The company's row at once, its codes decoded.
  auto form = open("Parametri", false);  // the menu keeps it uncleared
  EXPECT_EQ(shown(*form, 1), "ACQUEDOTTO VALLE SERENA S.P.A.");
  EXPECT_EQ(shown(*form, 3), "PROVAGLIO D'ISEO");
  EXPECT_EQ(shown(*form, 31), "180");
  EXPECT_EQ(decoded(*form, 24), "MINIMO CONTRATTUALE");
  EXPECT_EQ(decoded(*form, 28), "FATTURA EMESSA");
  EXPECT_EQ(decoded(*form, 34), "INTERESSI DI MORA");
  EXPECT_EQ(trimmed(form->User()->caption()), "demo");

  // Four periods a year, passwords valid for 90 days, a name with double
  // quotes: the row takes them as typed, the rest stays as it was.
  fill(*form, {{10, "4"}, {31, "90"}, {1, "acquedotto \"valle serena\""}});
  save(*form);
  EXPECT_EQ(row("select azper, pwvalgg, azirs, azict, azic0, ggdop, cod05, User from ana__azi where azicd = 1;"),
            "4|90|ACQUEDOTTO \"VALLE SERENA\"|PROVAGLIO D'ISEO|4|60|1|mario");
  EXPECT_EQ(row("select count(*) from ana__azi;"), "1");
  EXPECT_EQ(shown(*form, 1), "ACQUEDOTTO \"VALLE SERENA\"");
  EXPECT_EQ(trimmed(form->User()->caption()), "mario");

  // A bill item changed through its lookup.
  fill(*form, {{19, "21"}});
  EXPECT_EQ(decoded(*form, 19), "DEPURAZIONE");
  save(*form);
  EXPECT_EQ(row("select azic4, azper from ana__azi where azicd = 1;"), "21|4");
  app.unload(*form);
  app.run_until_idle();

  // An operator with code 2: the date checks, the area code and the
  // password rules stay as they were, the rest is saved.
  site->state.OperatorCode = 2;
  form = open("Parametri", false);
  fill(*form, {{40, "5"}, {46, "3"}, {33, "2"}, {10, "3"}});
  save(*form);
  EXPECT_EQ(row("select ggdop, cod05, pwminnum, azper from ana__azi where azicd = 1;"), "60|1|1|3");
}

TEST_F(ParamsScenario, InstalmentPlans) {
  auto form = open("Rate");
  fill(*form, {{0, "3"}, {1, "dodici rate"}, {2, "10"}, {5, "6"}, {4, "1,5"}, {7, "12"}, {6, "2,25"}, {3, "80"},
               {10, "2"}, {11, "41"}});
  EXPECT_EQ(decoded(*form, 3), "RATE PIANO DI RIENTRO");
  // The VAT code's name as CHAR(20) holds it, then its rate, two blanks apart.
  EXPECT_EQ(decoded(*form, 10), "IVA 22%" + std::string(13 + 2, ' ') + "22");
  EXPECT_EQ(decoded(*form, 11), "INTERESSI DI RATEIZZAZIONE");
  save(*form);
  EXPECT_EQ(row("select descri, perac, codper, perr1, numr1, perr2, numr2, codiva, codint, User from rate where codice = 3;"),
            "DODICI RATE|10|80|1,5|6|2,25|12|2|41|mario");
  EXPECT_EQ(row("select count(*) from rate where perr3 is null and numr3 is null;"), "1");

  // Found by its description among the three plans, changed and saved.
  search(*form, 1, "%RATE%", 3, 2);
  EXPECT_EQ(shown(*form, 1), "ACCONTO E SEI RATE");
  EXPECT_EQ(decoded(*form, 10), "FUORI CAMPO IVA" + std::string(5 + 2, ' ') + "0");
  fill(*form, {{7, "9"}, {6, "1,5"}, {10, "1"}});
  EXPECT_EQ(decoded(*form, 10), "IVA 10%" + std::string(13 + 2, ' ') + "10");
  save(*form);
  EXPECT_EQ(row("select perac, numr1, perr1, numr2, perr2, codiva, User from rate where codice = 2;"),
            "30|6|2,5|9|1,5|1|mario");
  EXPECT_EQ(row("select descri, User from rate where codice = 1;"), "TRE RATE MENSILI|demo");
  EXPECT_EQ(trimmed(form->User()->caption()), "mario");
}

}  // namespace
}  // namespace tavrel::master_data
