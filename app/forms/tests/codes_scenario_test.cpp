// The small code tables and the request lists on the real engine and the
// demonstration site, driven as a person would: each form opened as the
// main menu opens it (a new record), a code proposed or typed and saved, a
// search through the pick list in the form's order, a change saved, and
// Cut (nothing on the code tables, a delete by search on the lists), the
// rows read back after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/testing/demo_site_fixture.h"
#include "app/records/code_lookups.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"

namespace tavrel::master_data {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::forms::vk::kTab;
using testing::trimmed;
using Texts = std::vector<std::string>;

class CodesScenario : public testing::DemoSiteTest {
 protected:
  // Types each text into its field and leaves the field with Tab.
  void fill(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) {
      driver.type_into(form.Fendrix1(field), text);
      driver.press(kTab);
    }
  }
  // With several rows the engine asks first and the pick list shows them:
  // their first column goes to `listed`, then `act` picks or closes.
  void expect_pick_list(int count, Texts& listed, std::function<void(records::SelectionList&)> act) {
    if (count <= 1) return;
    expect_box("Selezionati " + std::to_string(count) + " records. Continuo ?", MsgAnswer::yes);
    driver.on_modal("Selezione", [&listed, act](brenvox::forms::Form& window) {
      auto& list = static_cast<records::SelectionList&>(window);
      for (int r = 1; r < list.Grid1().rows(); ++r) listed.push_back(trimmed(list.Grid1().cell(r, 0)));
      act(list);
    });
  }
  // Searches with what the form holds; of several rows `pick` is chosen.
  // Gives the pick list's first column in its order.
  Texts search(records::DataForm& form, int count, int pick) {
    Texts listed;
    expect_pick_list(count, listed, [this, pick](records::SelectionList& list) {
      const auto [x, y] = list.Grid1().cell_origin(pick, 1);
      driver.double_click(list.Grid1(), x + 10, y + 10);
    });
    records::SearchRecords(form, true, false);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    return listed;
  }
  // Cut on a form that deletes by search, the list of several rows closed,
  // `answer` given to the delete question. Gives the list's first column.
  Texts search_to_delete(records::DataForm& form, int count, MsgAnswer answer) {
    Texts listed;
    expect_pick_list(count, listed, [this](records::SelectionList& list) { app.unload(list); });
    expect_box("Eliminare  " + std::to_string(count) + " elementi ?", answer);
    form.SubCut();
    EXPECT_EQ(driver.boxes.pending(), 0u);
    return listed;
  }
  // Salva: the engine's question answered OK, then the record reloaded.
  void save(records::DataForm& form) {
    expect_box("Aggiorno " + form.name() + " ?", MsgAnswer::ok);
    EXPECT_EQ(records::SaveRecord(form, false, false), records::SaveOutcome::saved);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // The rows a query finds, each row's values joined by "|".
  Texts rows(const std::string& select) { return DemoSiteTest::rows(select); }
  std::string count(const std::string& table, const std::string& where) {
    const Texts found = rows("select count(*) from " + table + " where " + where + ";");
    return found.size() == 1 ? found[0] : "(failed)";
  }
  // Writes rows the way the request mask queues them.
  void queue(const std::string& table, std::initializer_list<const char*> values) {
    for (const char* row : values) {
      site->checker.TestoDal = "insert into " + table + " (RicNum, RicData, RicStat, RicCod, RicNota, User, Datagg) "
                               "values (" + row + ", 'demo', '01122026');";
      ASSERT_EQ(site->checker.Send(), 0);
      ASSERT_EQ(site->checker.ExecStatement(), 0);
    }
  }
  std::string shown(records::DataForm& form, int field) { return trimmed(form.Fendrix1(field).text()); }
};

// The five two-field code tables share their steps.
struct CodeTableCase {
  const char* form;
  const char* table;        // and its columns: code, description
  const char* typed_code;   // nullptr: the next free code is proposed
  const char* new_code;     // as the table holds it
  const char* description;  // typed
  const char* pattern;      // searched in the description
  Texts listed;             // the pick list's codes, in its order
  int picked;
  const char* changed;      // the picked record's new description
};

void PrintTo(const CodeTableCase& c, std::ostream* out) { *out << c.form; }

class CodeTableScenario : public CodesScenario, public ::testing::WithParamInterface<CodeTableCase> {};

TEST_P(CodeTableScenario, NewCodeSearchAndChange) {
  const CodeTableCase& c = GetParam();
  const std::string table = c.table;
  const std::string key = table == "nazioni" ? "codistat" : "codice";
  const std::string text = table == "nazioni" ? "descrizione" : "descri";
  const std::string quoted_new = table == "nazioni" ? "'" + std::string(c.new_code) + "'" : c.new_code;
  const std::string before = count(table, "1 = 1");
  auto form = open(c.form);

  // Opened from the menu the form is a new record: the code typed or
  // proposed is inserted.
  if (c.typed_code) {
    fill(*form, {{0, c.typed_code}});
  } else {
    driver.double_click(form->Fendrix1(0));
    EXPECT_EQ(form->focused(), &form->Fendrix1(1));
  }
  EXPECT_EQ(form->Fendrix1(0).input(), c.new_code);
  fill(*form, {{1, c.description}});
  save(*form);
  EXPECT_EQ(rows("select " + text + ", User from " + table + " where " + key + " = " + quoted_new + ";"),
            Texts{trimmed(form->Fendrix1(1).text()) + "|mario"});
  EXPECT_EQ(count(table, "User = 'mario'"), "1");

  // A search by description: the pick list in the form's order.
  records::ClearForm(*form);
  fill(*form, {{1, c.pattern}});
  Texts listed = search(*form, int(c.listed.size()), c.picked);
  EXPECT_EQ(listed, c.listed);
  const std::string picked = c.listed[std::size_t(c.picked - 1)];
  EXPECT_EQ(form->Fendrix1(0).input(), picked);
  EXPECT_EQ(trimmed(form->User()->caption()), picked == c.new_code ? "mario" : "demo");

  // A change saved: that row updated, no row added; Cut does nothing.
  fill(*form, {{1, c.changed}});
  save(*form);
  const std::string quoted_picked = table == "nazioni" ? "'" + picked + "'" : picked;
  EXPECT_EQ(rows("select " + text + ", User from " + table + " where " + key + " = " + quoted_picked + ";"),
            Texts{shown(*form, 1) + "|mario"});
  form->SubCut();
  EXPECT_EQ(count(table, "1 = 1"), std::to_string(std::stoi(before) + 1));
}

INSTANTIATE_TEST_SUITE_P(
    CodeTables, CodeTableScenario,
    ::testing::Values(
        // Makers and countries come in the database's order.
        CodeTableCase{"Produttori", "fabbrica", nullptr, "3", "contatori del lago", "CONTATORI%", {"1", "3"}, 1,
                      "contatori lombardi spa"},
        CodeTableCase{"Nazioni", "nazioni", "33", "33", "germania", "%IA", {"00", "24", "33"}, 2,
                      "francia metropolitana"},
        // The others sort by code.
        CodeTableCase{"Tipo", "tipo", nullptr, "4", "condominio", "%O", {"1", "3", "4"}, 2, "ente pubblico locale"},
        CodeTableCase{"Operatori", "operatori", "7", "7", "letturista bianchi", "LETTURISTA%", {"2", "3", "7"}, 3,
                      "letturista verdi"},
        CodeTableCase{"Eventi", "eventi", nullptr, "7", "verifica contatore", "%CONTATORE", {"1", "2", "3", "7"}, 1,
                      "posa nuovo contatore"}),
    [](const ::testing::TestParamInfo<CodeTableCase>& info) { return std::string(info.param.form); });

TEST_F(CodesScenario, CustomerTypesServeACodeLookup) {
  // A field that looks customer types up, as the customer form's type
  // fields do (made here of a meter reason's field).
  auto reasons = open("ConCau");
  brenvox::fendrix::InputField& requester = reasons->Fendrix1(2);
  requester.set_codice("TIPO.CODICE");
  records::ModuleState& state = site->state;
  state.LookupRequester = &requester;
  std::string table = "tipo";
  records::OpenCodeTableForm(app, state, table);
  app.run_until_idle();
  ASSERT_NE(state.ActiveDataForm, nullptr);
  records::DataForm& types = *state.ActiveDataForm;
  EXPECT_EQ(types.name(), "Tipo");
  EXPECT_EQ(types.record_mode(), records::record_mode::kNew);

  // The type found is loaded and its code goes back to the field.
  fill(types, {{1, "ditta"}});
  search(types, 1, 1);
  EXPECT_EQ(types.Fendrix1(0).input(), "2");
  EXPECT_EQ(requester.input(), "2");
  EXPECT_EQ(state.LookupMode, 0);
}

TEST_F(CodesScenario, ACodeFieldPassedThroughStaysEmptyAndTheSearchFindsByTheOthers) {
  auto periods = open("Periodi");
  // The clerk tabs through a period's event code without typing, then
  // types a description: the code neither shows nor searches a 0.
  brenvox::fendrix::InputField& event = periods->Fendrix1(7);
  driver.click(event);
  driver.press(kTab);
  EXPECT_EQ(event.text(), "");
  EXPECT_EQ(event.input(), "");
  fill(*periods, {{3, "MARZO%"}});
  Texts listed = search(*periods, 2, 1);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Texts{"2", "8"}));
  EXPECT_EQ(event.text(), "");
}

TEST_F(CodesScenario, MeterMovementReasons) {
  auto form = open("ConCau");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(4));
  // The first event is looked up as it is typed.
  fill(*form, {{1, "lettura stimata"}, {2, "6"}});
  EXPECT_EQ(trimmed(form->Fendrix1(2).valdecod()), "LETTURA NON ESEGUITA");
  fill(*form, {{4, "n"}, {5, "s"}, {6, "ls"}});
  save(*form);
  EXPECT_EQ(rows("select cndescau, cnevento01, cnevento02, cnscrivicm, cnscartale, cncauterm, User from cnmovcau "
                 "where cncodcau = 4;"),
            Texts{"LETTURA STIMATA|6||N|S|LS|mario"});

  // The readings discarded: the removal and the new reason.
  records::ClearForm(*form);
  fill(*form, {{5, "S"}});
  EXPECT_EQ(search(*form, 2, 1), (Texts{"3", "4"}));
  EXPECT_EQ(shown(*form, 1), "RIMOZIONE CONTATORE");
  EXPECT_EQ(trimmed(form->Fendrix1(2).valdecod()), "RIMOZIONE CONTATORE");
  fill(*form, {{3, "5"}});
  save(*form);
  EXPECT_EQ(rows("select cnevento01, cnevento02, User from cnmovcau where cncodcau = 3;"), Texts{"3|5|mario"});
  form->SubCut();
  EXPECT_EQ(count("cnmovcau", "1 = 1"), "4");
}

TEST_F(CodesScenario, AccountingReasons) {
  auto form = open("Causali");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(7));
  fill(*form, {{1, "storno incasso"}, {2, "="}, {4, "+"}, {3, "-"}, {6, "+"}, {5, "c"}, {7, "n"}});
  save(*form);
  EXPECT_EQ(rows("select descrizione, crfat, pgfat, crute, flpag, flgda, flrifobl, User from caucon where codice = 7;"),
            Texts{"STORNO INCASSO|=|-|+|C|+|N|mario"});

  // The collections, by code.
  records::ClearForm(*form);
  fill(*form, {{1, "INCASSO%"}});
  EXPECT_EQ(search(*form, 3, 3), (Texts{"4", "5", "6"}));
  EXPECT_EQ(shown(*form, 1), "INCASSO BOLLETTINO POSTALE");
  fill(*form, {{7, "R"}});
  save(*form);
  EXPECT_EQ(rows("select flpag, flrifobl, User from caucon where codice = 6;"), Texts{"P|R|mario"});
  form->SubCut();
  EXPECT_EQ(count("caucon", "1 = 1"), "7");
}

TEST_F(CodesScenario, ProcessingRequests) {
  queue("Elabora", {"1, '01122026', 'E', 7, 'FATTURE NOVEMBRE'", "2, '10122026', 'N', 8, ''",
                    "3, '05122026', 'N', 11, 'RICALCOLO'"});
  auto form = open("Elabora");

  // The requests to do, newest first; the newest loaded.
  fill(*form, {{3, "n"}});
  EXPECT_EQ(search(*form, 2, 1), (Texts{"2", "3"}));
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
  EXPECT_EQ(form->Fendrix1(1).input(), "8");
  EXPECT_EQ(trimmed(form->User()->caption()), "demo");

  // Cut deletes what the typed conditions select, at once: the two to do
  // are listed first and kept on Cancel; one typed number is deleted on OK.
  records::ClearForm(*form);
  fill(*form, {{3, "N"}});
  EXPECT_EQ(search_to_delete(*form, 2, MsgAnswer::cancel), (Texts{"2", "3"}));
  EXPECT_EQ(count("Elabora", "1 = 1"), "3");
  records::ClearForm(*form);
  fill(*form, {{0, "3"}});
  EXPECT_EQ(search_to_delete(*form, 1, MsgAnswer::ok), Texts{});
  EXPECT_EQ(rows("select RicNum from Elabora order by RicNum;"), (Texts{"1", "2"}));

  // Nothing typed, or nothing found: nothing deleted.
  records::ClearForm(*form);
  expect_box("Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA");
  form->SubCut();
  fill(*form, {{0, "99"}});
  expect_box("Nessun elemento trovato per la selezione richiesta");
  form->SubCut();
  EXPECT_EQ(count("Elabora", "1 = 1"), "2");
}

// A request list searched by a day typed in "Data" or "Evasa il": the
// request of that day is loaded and its days shown as dates.
TEST_F(CodesScenario, RequestListsSearchedByDate) {
  struct Case {
    const char* form;
    int field;
    const char* typed;
    const char* number;
    const char* shown;
  };
  for (const Case& c : {Case{"Elabora", 2, "05122026", "3", "05/12/2026"},
                        Case{"Elabora", 4, "06122026", "1", "06/12/2026"},
                        Case{"Richieste", 2, "10122026", "2", "10/12/2026"},
                        Case{"Richieste", 4, "02122026", "1", "02/12/2026"}}) {
    SCOPED_TRACE(std::string(c.form) + " field " + std::to_string(c.field));
    const std::string table = c.form;
    if (count(table, "1 = 1") == "0") {
      queue(table, {"1, '01122026', 'E', 7, ''", "2, '10122026', 'N', 8, ''", "3, '05122026', 'N', 11, ''"});
      site->checker.TestoDal = "update " + table + " set RicEv = '" + (table == "Elabora" ? "06" : "02") +
                               "122026' where RicNum = 1;";
      ASSERT_EQ(site->checker.Send(), 0);
      ASSERT_EQ(site->checker.ExecStatement(), 0);
    }
    auto form = open(c.form);
    fill(*form, {{c.field, c.typed}});
    search(*form, 1, 1);
    EXPECT_EQ(form->Fendrix1(0).input(), c.number);
    EXPECT_EQ(shown(*form, c.field), c.shown);
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(CodesScenario, ReportRequests) {
  queue("Richieste", {"1, '01122026', 'E', 2, ''", "2, '10122026', 'N', 3, ''"});
  auto form = open("Richieste");

  // A request written by hand.
  fill(*form, {{0, "5"}, {1, "1"}, {3, "n"}, {5, "stradario completo"}});
  save(*form);
  EXPECT_EQ(rows("select RicCod, RicStat, RicNota, User from Richieste where RicNum = 5;"),
            Texts{"1|N|STRADARIO COMPLETO|mario"});

  // The requests to do, highest number first; a correction saved.
  records::ClearForm(*form);
  fill(*form, {{3, "N"}});
  EXPECT_EQ(search(*form, 2, 1), (Texts{"5", "2"}));
  EXPECT_EQ(shown(*form, 5), "STRADARIO COMPLETO");
  fill(*form, {{5, "stradario per giro"}});
  save(*form);
  EXPECT_EQ(rows("select RicNota from Richieste where RicNum = 5;"), Texts{"STRADARIO PER GIRO"});
  EXPECT_EQ(count("Richieste", "1 = 1"), "3");

  // Cut on a typed number: Cancel keeps the request, OK deletes it.
  records::ClearForm(*form);
  fill(*form, {{0, "2"}});
  search_to_delete(*form, 1, MsgAnswer::cancel);
  EXPECT_EQ(count("Richieste", "RicNum = 2"), "1");
  fill(*form, {{0, "2"}});
  search_to_delete(*form, 1, MsgAnswer::ok);
  EXPECT_EQ(rows("select RicNum from Richieste order by RicNum;"), (Texts{"1", "5"}));
}

}  // namespace
}  // namespace tavrel::master_data
