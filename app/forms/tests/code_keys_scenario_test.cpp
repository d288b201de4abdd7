// The code tables' codes on the real engine and the demonstration site,
// driven as a person would: a new record typed with a code the table holds
// already is refused in Italian and both the old row and the table stay as
// they were; a code that customers, bill lines or bills use is not deleted,
// and the message says what uses it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/records/save_record.h"

namespace tavrel::master_data {
namespace {

using brenvox::MsgAnswer;

using CodeKeysScenario = testing::DemoSiteTest;

TEST_F(CodeKeysScenario, ANewRecordWithATakenCodeIsRefused) {
  struct Case {
    const char* form;
    std::vector<std::pair<int, const char*>> typed;  // the code first, as the screen takes it
    const char* refusal;
    const char* table;
    const char* code_is;  // the condition on the code
    const char* kept;     // the old row's description
    const char* description;
  };
  const Case cases[] = {
      {"Strade", {{0, "12"}, {1, "via nuova"}}, "Il codice 12 esiste gi\xE0: il record non \xE8 stato inserito.",
       "ana__str", "stcodic = 12", "VIA DEL LAVORO", "stdescr"},
      {"Giri", {{0, "4"}, {1, "giro nuovo"}}, "Il codice 4 esiste gi\xE0: il record non \xE8 stato inserito.", "giri",
       "codice = 4", "PASSIRANO", "descri"},
      {"Nazioni", {{0, "15"}, {1, "austria"}}, "Il codice 15 esiste gi\xE0: il record non \xE8 stato inserito.",
       "nazioni", "codistat = '15'", "SVIZZERA", "descrizione"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = open(c.form);
    for (const auto& [field, text] : c.typed) {
      driver.type_into(form->Fendrix1(field), text);
      driver.press(brenvox::forms::vk::kTab);
    }
    const std::string all = count(c.table, "1 = 1");
    expect_box(std::string("Aggiorno ") + c.form + " ?");
    expect_box(c.refusal);
    EXPECT_EQ(records::SaveRecord(*form, false, false), records::SaveOutcome::failed);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(row(std::string("select ") + c.description + " from " + c.table + " where " + c.code_is + ";"), c.kept);
    EXPECT_EQ(count(c.table, "1 = 1"), all);
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(CodeKeysScenario, ACodeInUseIsNotDeleted) {
  struct Case {
    const char* form;
    const char* code;
    const char* refusal;
    const char* table;
    const char* code_is;
  };
  // Street 2 serves customers 5, 17, 29 and 41; item 3 is the business fee
  // of six bills of five customers; period 7 holds one bill per customer.
  const Case cases[] = {
      {"Strade", "2", "Il codice 2 non si pu\xF2 cancellare: \xE8 usato da 4 clienti.", "ana__str", "stcodic = 2"},
      {"Voci", "3", "Il codice 3 non si pu\xF2 cancellare: \xE8 usato da 30 righe di bolletta.", "codvo",
       "codice = 3"},
      {"Periodi", "7", "Il codice 7 non si pu\xF2 cancellare: \xE8 usato da 50 bollette.", "perio", "codice = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = open(c.form);
    search(*form, 0, c.code, 1, 1);
    ASSERT_EQ(form->Fendrix1(0).input(), c.code);
    expect_box(c.refusal);
    form->SubCut();
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(count(c.table, c.code_is), "1");
    app.unload(*form);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::master_data
