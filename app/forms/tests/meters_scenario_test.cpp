// The meters form on the real engine and the demonstration site, driven as
// a person would: a meter entered from the main menu's window, activated on
// a customer and then replaced from the customer's window, found again by
// the operation date alone, and one of its rows deleted by its id; the
// rows in the database checked after each step.
#include <gtest/gtest.h>

#include "app/forms/meters_form.h"
#include "app/testing/demo_site_fixture.h"
#include "app/records/checked_statement.h"
#include "app/records/duplicate_record.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"

namespace tavrel::master_data {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using brenvox::forms::vk::kTab;

class MetersScenario : public testing::DemoSiteTest {
 protected:
  std::shared_ptr<records::DataForm> open_in(std::string_view context) {
    auto form = open_meters_form(app, site->state, context);
    app.run_until_idle();
    return form;
  }
  // Types each text over what its field holds and leaves the field with Tab.
  void fill(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) {
      driver.click(form.Fendrix1(field));
      driver.press(brenvox::forms::vk::kHome);
      driver.press(brenvox::forms::vk::kEnd, brenvox::forms::kShiftMask);
      driver.type(text);
      driver.press(kTab);
    }
  }
  // The rows a query finds, joined by ";".
  std::string found(const std::string& select) {
    std::string out;
    for (const std::string& row : rows(select)) out += (out.empty() ? "" : ";") + row;
    return out;
  }
  bool enabled(int item) const { return site->bars.buttons.at(item).enabled; }
};

TEST_F(MetersScenario, EnteredActivatedReplacedFoundAndDeleted) {
  const std::string meters = "select cnmatco, cndatin, cndatfi, cnposiz, cncodpr from mov__con where cnmatco like 'NEW%' "
                             "order by cndatin;";
  // A new meter in the register: the maker decoded as it is typed.
  auto from_menu = open_in(kMetersMenuContext);
  EXPECT_TRUE(enabled(kNew) && enabled(kCut) && enabled(kRicerca));
  fill(*from_menu, {{0, "new001"}, {1, "15"}, {4, "5"}, {5, "2"}, {6, "2026"}, {7, "a"}, {2, "01122026"},
                    {3, "31122099"}, {9, "16122026"}});
  EXPECT_EQ(testing::trimmed(from_menu->Fendrix1(5).valdecod()), "IDROMETRI SEBINO");
  expect_box("Aggiorno Misuratori ?");
  EXPECT_EQ(records::SaveRecord(*from_menu, false, false), records::SaveOutcome::saved);
  EXPECT_EQ(found(meters), "NEW001|01/12/2026|31/12/2099||2");
  const std::string id = from_menu->Fendrix1(10).input();
  EXPECT_EQ(found("select count(*) from mov__con where cnidpro = " + id + " and cnmatco = 'NEW001';"), "1");

  // The customer form's window: only Salva and Duplica. The meter loaded,
  // fitted to position 10001 with its first reading: Salva activates it.
  auto from_customer = open_in("Utenti");
  EXPECT_FALSE(enabled(kNew) || enabled(kCut) || enabled(kRicerca));
  EXPECT_TRUE(enabled(kSalva) && enabled(kDuplica));
  fill(*from_customer, {{0, "NEW001"}});
  records::SearchRecords(*from_customer, true, true);
  EXPECT_EQ(from_customer->Fendrix1(10).input(), id);
  const std::string customer_dates = found("select utdatin, utdatfi from ana__ute where utposiz = 10001;");
  EXPECT_EQ(customer_dates.substr(customer_dates.find('|')), "|31/12/2029");
  fill(*from_customer, {{9, "16122026"}, {8, "10001"}, {13, "7"}});
  // The customer's open record is the one valid today.
  EXPECT_EQ(testing::trimmed(from_customer->Fendrix1(8).valdecod()),
            testing::trimmed(found("select ututent from ana__ute where utposiz = 10001;")));
  expect_box("Aggiorno Misuratori ?");
  EXPECT_EQ(records::SaveRecord(*from_customer, false, false), records::SaveOutcome::saved);
  EXPECT_EQ(found(meters), "NEW001|01/12/2026|31/12/2099|10001|2");
  // The customer takes the serial; its dates are its own.
  EXPECT_EQ(found("select utmatco, utdatin, utdatfi from ana__ute where utposiz = 10001;"),
            "NEW001|" + customer_dates);
  EXPECT_EQ(found("select ltdata, ltletmc, ltmatri from mov__let where ltposiz = 10001 and ltmatri = 'NEW001';"),
            "01/12/2026|7|NEW001");

  // Replaced on 20/12/2026 by NEW002, with the old meter's last reading and
  // the new one's first.
  fill(*from_customer, {{0, "NEW002"}, {9, "20122026"}, {12, "40"}, {13, "0"}});
  expect_box("Aggiorno Misuratori ?");
  expect_box("Aggiorno Misuratori ?");
  records::DuplicateRecord(*from_customer);
  EXPECT_EQ(found(meters), "NEW001|01/12/2026|20/12/2026|10001|2;NEW002|21/12/2026|31/12/2099|10001|2");
  EXPECT_EQ(found("select utmatco from ana__ute where utposiz = 10001;"), "NEW002");
  EXPECT_EQ(found("select ltdata, ltletmc, ltmatri from mov__let where ltposiz = 10001 and ltmatri like 'NEW%' "
                  "order by ltdata;"),
            "01/12/2026|7|NEW001;20/12/2026|40|NEW001;21/12/2026|0|NEW002");
  app.unload(*from_customer);
  app.run_until_idle();

  // Back on the menu's window, still the register: the serial's start and
  // the operation date find the row valid then; Cut deletes that row only.
  EXPECT_TRUE(enabled(kNew) && enabled(kCut) && enabled(kRicerca));
  records::ClearForm(*from_menu);
  fill(*from_menu, {{0, "NEW%"}, {9, "18122026"}});
  records::SearchRecords(*from_menu, true, true);
  EXPECT_EQ(testing::trimmed(from_menu->Fendrix1(0).input()), "NEW001");
  const std::string all = found("select count(*) from mov__con;");
  expect_box("Confermi cancellazione misuratore matricola = NEW001, validit\xE0 dal 01/12/2026 al 20/12/2026 ?",
             MsgAnswer::cancel);
  from_menu->SubCut();
  EXPECT_EQ(found("select count(*) from mov__con;"), all);
  expect_box("Confermi cancellazione misuratore matricola = NEW001, validit\xE0 dal 01/12/2026 al 20/12/2026 ?");
  from_menu->SubCut();
  EXPECT_EQ(found(meters), "NEW002|21/12/2026|31/12/2099|10001|2");
  EXPECT_EQ(found("select count(*) from mov__con;"), std::to_string(std::stoi(all) - 1));
}

// A demonstration meter opened from the customer's window, as the site
// gives it and with the empty end date of older records: a save changes the
// typed calibre only, and the customer keeps its dates and still loads; a
// duplicate keeps the typed readings, whatever the reload finds, and moves
// the customer's open record to the serial typed.
TEST_F(MetersScenario, ASaveOrADuplicateChangesOnlyWhatWasTyped) {
  struct Case {
    int customer;
    bool end_emptied;
    const char* new_serial;
    const char* meter_end;  // as the versions read back
  };
  const Case cases[] = {
      {2, false, "VS100002", "31/12/2029"},
      {4, true, "NEW004", ""},
  };
  for (const Case& c : cases) {
    const std::string position = std::to_string(10000 + c.customer);
    const std::string serial = "VS" + std::to_string(100000 + c.customer);
    SCOPED_TRACE(serial);
    if (c.end_emptied) {
      ASSERT_TRUE(
          records::run_checked(site->checker, "update mov__con set cndatfi = null where cnmatco = '" + serial + "';"));
    }
    const std::string customer = "select utmatco, utdatin, utdatfi from ana__ute where utposiz = " + position + ";";
    const std::string before = found(customer);
    const std::string start = found("select cndatin from mov__con where cnmatco = '" + serial + "';");
    const std::string still_loads = "select count(*) from ana__ute where utposiz = " + position +
                                    " and utdatin <= '16122026' and utdatfi >= '16122026';";

    auto form = open_in("Utenti");
    fill(*form, {{0, serial.c_str()}});
    records::SearchRecords(*form, true, true);
    ASSERT_EQ(form->Fendrix1(8).input(), position);
    fill(*form, {{1, "20"}});
    expect_box("Aggiorno Misuratori ?");
    if (c.end_emptied) expect_box("I campi Fine validit\xE0 sono obbligatori. Continuo ?");
    EXPECT_EQ(records::SaveRecord(*form, false, false), records::SaveOutcome::saved);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(found("select cnmatco, cncalib, cndatin, cndatfi from mov__con where cnposiz = " + position + ";"),
              serial + "|20|" + start + "|" + c.meter_end);
    EXPECT_EQ(found(customer), before);
    EXPECT_EQ(found(still_loads), "1");

    fill(*form, {{0, c.new_serial}, {9, "20122026"}, {12, "500"}, {13, "0"}});
    expect_box("Aggiorno Misuratori ?");
    expect_box("Aggiorno Misuratori ?");
    if (c.end_emptied) expect_box("I campi Fine validit\xE0 sono obbligatori. Continuo ?");
    // The same serial finds both versions: the clerk declines the list,
    // which leaves the form empty.
    if (c.new_serial == serial) expect_box("Selezionati 2 records. Continuo ?", MsgAnswer::no);
    records::DuplicateRecord(*form);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(found("select cnmatco, cndatin, cndatfi from mov__con where cnposiz = " + position +
                    " order by cndatin;"),
              serial + "|" + start + "|20/12/2026;" + c.new_serial + "|21/12/2026|" + c.meter_end);
    EXPECT_EQ(found("select ltdata, ltletmc, ltmatri from mov__let where ltposiz = " + position +
                    " and ltdata >= '20122026' order by ltdata;"),
              "20/12/2026|500|" + serial + ";21/12/2026|0|" + c.new_serial);
    EXPECT_EQ(found(customer), c.new_serial + before.substr(before.find('|')));
    EXPECT_EQ(found(still_loads), "1");
    app.unload(*form);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::master_data
