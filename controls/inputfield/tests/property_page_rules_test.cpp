// The property page's rules: what choosing a kind pre-fills and enables, and
// the bounds that Apply checks.
#include "controls/inputfield/property_page_rules.h"

#include <gtest/gtest.h>

namespace brenvox::fendrix {
namespace {

// The numbers are texts, as typed into the page. Each test starts from these values and changes
// only what it is about.
PageValues valid_page() {
  PageValues v;
  v.tipo = kind::kText;
  v.lunghezza = "10";
  v.decimali = "0";
  v.perc_stat = "0";
  return v;
}

// One page is carried through the choices, so their order matters: the 8 that the date sets is
// what the text kind must then keep.
TEST(PropertyPageRules, ChoosingAKindPrefillsLengthDecimalsAndUpperCase) {
  PageValues v = valid_page();
  v.decimali = "3";
  v.maiuscolo = false;
  choose_kind(v, kind::kDate);
  EXPECT_EQ(v.lunghezza, "8");
  EXPECT_EQ(v.decimali, "0");
  EXPECT_FALSE(maiuscolo_enabled(v.tipo));
  choose_kind(v, kind::kText);
  EXPECT_EQ(v.lunghezza, "8");  // kept
  EXPECT_TRUE(v.maiuscolo);
  // The date has reset the decimals to 0, so a new value is needed to show that a number keeps it.
  v.decimali = "4";
  choose_kind(v, kind::kNumber);
  EXPECT_TRUE(decimali_enabled(v.tipo));
  EXPECT_EQ(v.decimali, "4");  // a number keeps its decimals
  struct Case { int tipo; const char* length; };
  for (const Case& c : {Case{kind::kTimestamp, "12"}, Case{kind::kTimeHhmm, "4"}, Case{kind::kTimeHhmmss, "6"},
                        Case{kind::kFiscalCode, "6"}, Case{kind::kVatNumber, "6"}}) {
    // From 6, a timestamp must go to 12 and an hours and minutes time to 4, while a fiscal code
    // must still read 6.
    v.lunghezza = "6";
    choose_kind(v, c.tipo);
    EXPECT_EQ(v.lunghezza, c.length) << c.tipo;
    EXPECT_FALSE(decimali_enabled(c.tipo));
  }
}

TEST(PropertyPageRules, ApplyRefusesValuesOutsideTheirBounds) {
  // The member pointer lets one loop spoil a different value in each row; control is where the
  // refusal must point.
  struct Case { PageControl control; std::string PageValues::*member; const char* value; const char* message; };
  const Case cases[] = {
      {PageControl::lunghezza, &PageValues::lunghezza, "0", "Immettere un numero intero compreso tra 1 e 300."},
      {PageControl::lunghezza, &PageValues::lunghezza, "301", "Immettere un numero intero compreso tra 1 e 300."},
      {PageControl::lunghezza, &PageValues::lunghezza, "dieci", "Immettere un numero intero."},
      {PageControl::lunghezza, &PageValues::lunghezza, "", "Immettere un numero intero."},
      {PageControl::decimali, &PageValues::decimali, "8", "Immettere un numero intero compreso tra 0 e 7."},
      {PageControl::perc_stat, &PageValues::perc_stat, "102", "Immettere un numero intero compreso tra 0 e 101."},
      {PageControl::ordinamento, &PageValues::ordinamento, "CD", "Immettere al massimo 1 caratteri."},
  };
  for (const auto& c : cases) {
    PageValues v = valid_page();
    v.*c.member = c.value;
    const auto refusal = check_page(v);
    // Asserted, since the refusal is dereferenced next.
    ASSERT_TRUE(refusal) << c.value;
    EXPECT_EQ(refusal->control, c.control) << c.value;
    EXPECT_EQ(refusal->message, c.message);
  }
  // The highest values still accepted, all on one page; the blanks around 300 do not matter.
  PageValues edges = valid_page();
  edges.lunghezza = " 300 ";
  edges.decimali = "7";
  edges.perc_stat = "101";
  edges.ordinamento = "D";
  EXPECT_FALSE(check_page(edges));
}

}  // namespace
}  // namespace brenvox::fendrix
