// The request lists and the small code tables on the recording double: the
// searches they send (sorted by code where the form says so), the next free
// code, the meter reasons' event lookup, the lists' toolbar, and their Cut,
// which deletes what a search selects. The letters the accounting reasons'
// sign fields take are checked with the template's (master_data_form_test).
#include <gtest/gtest.h>

#include "app/forms/tests/master_forms_fixture.h"
#include "app/records/search_records.h"

namespace tavrel::master_data::codes_form_test {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using brenvox::forms::vk::kTab;
using records::testing::FormValue;
using records::testing::ScriptedItem;

// Checks the code table and request list forms against a recording double, so the expected values
// are the exact program texts sent, compared character by character. A test opens a form, scripts
// the replies it needs, types into fields through the driver, then calls the search or Cut and
// looks at what was sent. Message boxes are queued before the call that raises them, and earlier
// programs are forgotten before the step under test, so that the first one recorded belongs to
// that step.
class CodesFormTest : public testing::MasterFormsTest {
 protected:
  // Running until idle after the unload lets the closing finish before the next form opens or the
  // toolbar is checked.
  void close(records::DataForm& form) {
    app.unload(form);
    app.run_until_idle();
  }
  // The Tab takes the focus out of the field, so the entry is completed as a clerk would; checks
  // on the typed value or on a lookup come after it.
  void fill(records::DataForm& form, int field, const char* text) {
    driver.type_into(form.Fendrix1(field), text);
    driver.press(kTab);
  }
};

// Typed letters reach the condition in capitals: "d%" in field 1 of Tipo becomes TIPO.DESCRI like
// 'D%'. A numeric code is compared unquoted with =, as in EVENTI.CODICE = 4. Nazioni, Produttori
// and ConCau expect no order by, while the two request lists sort descending.
TEST_F(CodesFormTest, SearchesSortWhereTheFormSays) {
  struct Case {
    const char* form;
    int field;
    const char* typed;
    const char* select;
  };
  const Case cases[] = {
      {"Nazioni", 1, "fr%",
       "Select All NAZIONI.CODISTAT,NAZIONI.DESCRIZIONE,User,DatAgg from NAZIONI where  NAZIONI.DESCRIZIONE like "
       "'FR%' for extract;"},
      {"Tipo", 1, "d%",
       "Select All TIPO.CODICE,TIPO.DESCRI,User,DatAgg from TIPO where  TIPO.DESCRI like 'D%' order by TIPO.CODICE "
       "asc for extract;"},
      {"Operatori", 1, "l%",
       "Select All OPERATORI.CODICE,OPERATORI.DESCRI,User,DatAgg from OPERATORI where  OPERATORI.DESCRI like 'L%' "
       "order by OPERATORI.CODICE asc for extract;"},
      {"Causali", 5, "B",
       "Select All CAUCON.CODICE,CAUCON.DESCRIZIONE,CAUCON.CRFAT,CAUCON.PGFAT,CAUCON.CRUTE,CAUCON.FLPAG,CAUCON.FLGDA,"
       "CAUCON.FLRIFOBL,User,DatAgg from CAUCON where  CAUCON.FLPAG like 'B' order by CAUCON.CODICE asc for "
       "extract;"},
      {"Eventi", 0, "4",
       "Select All EVENTI.CODICE,EVENTI.DESCRI,User,DatAgg from EVENTI where  EVENTI.CODICE = 4 order by "
       "EVENTI.CODICE asc for extract;"},
      {"Produttori", 1, "idro%",
       "Select All FABBRICA.CODICE,FABBRICA.DESCRI,User,DatAgg from FABBRICA where  FABBRICA.DESCRI like 'IDRO%' "
       "for extract;"},
      {"ConCau", 4, "S",
       "Select All CNMOVCAU.CNCODCAU,CNMOVCAU.CNDESCAU,CNMOVCAU.CNEVENTO01,CNMOVCAU.CNEVENTO02,CNMOVCAU.CNSCRIVICM,"
       "CNMOVCAU.CNSCARTALE,CNMOVCAU.CNCAUTERM,User,DatAgg from CNMOVCAU where  CNMOVCAU.CNSCRIVICM like 'S' for "
       "extract;"},
      {"Elabora", 3, "n",
       "Select All Elabora.RicNum,Elabora.RicCod,Elabora.RicData,Elabora.RicStat,Elabora.RicEv,Elabora.RicNota,User,"
       "DatAgg from Elabora where  Elabora.RicStat like 'N' order by Elabora.RicData desc for extract;"},
      {"Richieste", 3, "n",
       "Select All Richieste.RicNum,Richieste.RicCod,Richieste.RicData,Richieste.RicStat,Richieste.RicEv,"
       "Richieste.RicNota,User,DatAgg from Richieste where  Richieste.RicStat like 'N' order by Richieste.RicNum "
       "desc,Richieste.RicData desc for extract;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = open(c.form);
    fill(*form, c.field, c.typed);
    // Drops whatever opening and typing sent, so that front() below is the search itself.
    forget_programs();
    // No reply is scripted for these selects, so each search ends in the nothing-found box; the
    // select text is all that matters here.
    expect_box("Nessun elemento trovato per la selezione richiesta");
    records::SearchRecords(*form, true, false);
    ASSERT_FALSE(programs().empty());
    EXPECT_EQ(programs().front(), c.select);
    close(*form);
  }
}

// The proposed code is the table's highest plus one: the scripted maximum 6 gives 7. Forms with a
// null select must send nothing and leave the code empty.
TEST_F(CodesFormTest, DoubleClickingTheEmptyCodeProposesTheNextOne) {
  struct Case {
    const char* form;
    const char* select;  // nullptr: the form proposes no code
  };
  const Case cases[] = {
      {"Produttori", " select max(FABBRICA.CODICE) from FABBRICA;"},
      {"ConCau", " select max(CNMOVCAU.CNCODCAU) from CNMOVCAU;"},
      {"Tipo", " select max(TIPO.CODICE) from TIPO;"},
      {"Causali", " select max(CAUCON.CODICE) from CAUCON;"},
      {"Eventi", " select max(EVENTI.CODICE) from EVENTI;"},
      {"Nazioni", nullptr},
      {"Operatori", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = open(c.form);
    if (c.select) api.select(c.select, {{ScriptedItem::integer(6)}}, 1);
    forget_programs();
    driver.double_click(form->Fendrix1(0));
    if (!c.select) {
      EXPECT_TRUE(api.sent.empty());
      EXPECT_EQ(form->Fendrix1(0).input(), "");
    } else {
      ASSERT_FALSE(api.sent.empty());
      EXPECT_EQ(api.sent.front(), c.select);
      // The proposal is held as a real number, hence the comparison with real(7) though the
      // scripted maximum is an integer.
      EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(7));
      EXPECT_EQ(form->focused(), &form->Fendrix1(1));
      // A code already there is kept, and the description asks for none.
      forget_programs();
      driver.double_click(form->Fendrix1(0));
      driver.double_click(form->Fendrix1(1));
      EXPECT_TRUE(api.sent.empty());
      EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(7));
    }
    close(*form);
  }
}

// Field 3 is the second event field. The scripted select must match the sent text to the letter,
// including the two blanks before the equals sign.
TEST_F(CodesFormTest, OnlyTheMeterReasonsDecodeATypedEvent) {
  auto reasons = open("ConCau");
  api.select("Select Eventi.DESCRI from Eventi where Eventi.CODICE  = 2 for extract;",
             {{ScriptedItem::text("SOSTITUZIONE CONTATORE")}}, 1);
  forget_programs();
  fill(*reasons, 3, "2");
  ASSERT_FALSE(programs().empty());
  EXPECT_EQ(programs().front(), "Select Eventi.DESCRI from Eventi where Eventi.CODICE  = 2 for extract;");
  // The decoded text carries two trailing blanks that the scripted description does not have; they
  // are part of the expected value.
  EXPECT_EQ(reasons->Fendrix1(3).valdecod(), "SOSTITUZIONE CONTATORE  ");
}

TEST_F(CodesFormTest, RequestListsOfferSearchAndLeaveTheWorkAreaChoiceAlone) {
  auto reasons = open("ConCau");  // turns Scelta off
  EXPECT_FALSE(enabled(kScelta));
  close(*reasons);                // the last form closes: Scelta on, the record commands off
  // The recorded buttons start enabled, so the round through ConCau proves that Scelta can go off
  // and come back. The later checks that it stays on start from here.
  ASSERT_TRUE(enabled(kScelta));

  auto jobs = open("Elabora");
  EXPECT_TRUE(enabled(kRicerca));
  EXPECT_EQ(bars.buttons[kRicerca].tooltip, "Avvia ricerca nel database");
  // Joined with or, so a single one of the four being on fails the check.
  EXPECT_FALSE(enabled(kNew) || enabled(kSalva) || enabled(kCut) || enabled(kDuplica));
  EXPECT_TRUE(enabled(kScelta));
  EXPECT_EQ(state.ActiveDataForm, jobs.get());

  auto lists = open("Richieste");
  EXPECT_TRUE(enabled(kNew) && enabled(kSalva) && enabled(kRicerca));
  EXPECT_FALSE(enabled(kCut) || enabled(kDuplica));
  // The tooltip is set even though the button itself stays off.
  EXPECT_EQ(bars.buttons[kDuplica].tooltip, "Duplica il record corrente");
  EXPECT_TRUE(enabled(kScelta));

  close(*lists);
  // Closing the list opened last makes the one beneath active again, and the toolbar returns to
  // what Elabora offers: search, but neither new nor save.
  EXPECT_EQ(state.ActiveDataForm, jobs.get());
  EXPECT_FALSE(enabled(kNew) || enabled(kSalva));
  EXPECT_TRUE(enabled(kRicerca));
}

TEST_F(CodesFormTest, RequestListsCutDeletesWhatTheSearchSelects) {
  const std::string select =
      "Select All Elabora.RicNum,Elabora.RicCod,Elabora.RicData,Elabora.RicStat,Elabora.RicEv,Elabora.RicNota,User,"
      "DatAgg from Elabora where  Elabora.RicStat like 'N' order by Elabora.RicData desc for extract;";
  // The delete repeats the where clause of the search and drops its column list and order by.
  const std::string remove = "delete Elabora where  Elabora.RicStat like 'N';";
  auto jobs = open("Elabora");

  // Nothing typed: the engine asks for a condition and sends nothing.
  forget_programs();
  expect_box("Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA");
  jobs->SubCut();
  EXPECT_TRUE(api.sent.empty());

  // Nothing found: no delete.
  fill(*jobs, 3, "n");
  forget_programs();
  expect_box("Nessun elemento trovato per la selezione richiesta");
  jobs->SubCut();
  // The search select alone was sent, so an empty result stops Cut before any delete.
  EXPECT_EQ(programs(), (records::testing::Texts{select}));

  // One request found: Cancel keeps it, OK deletes it at once; nothing is
  // loaded (the condition stays as typed) and the form is back in browse
  // mode.
  api.select(select, {texts({"4", "7", "10/12/2026", "N", "", "", "op1", "10/12/2026"})}, 8);
  // Cancel comes first and the field is not filled again, so the OK round also proves that the
  // typed condition survived the first one. The scripted row answers the search in both rounds.
  for (const MsgAnswer answer : {MsgAnswer::cancel, MsgAnswer::ok}) {
    forget_programs();
    expect_box("Eliminare  1 elementi ?", answer);
    jobs->SubCut();
    const records::testing::Texts sent =
        answer == MsgAnswer::ok ? records::testing::Texts{select, remove} : records::testing::Texts{select};
    EXPECT_EQ(programs(), sent);
    EXPECT_EQ(jobs->Fendrix1(3).input(), "N");
    // The row found carries op1 as its user; an empty caption shows that it was never loaded into
    // the form.
    EXPECT_EQ(jobs->User()->caption(), "");
    // The mode is kept both in the shared state and in the form, and the two must agree after
    // either answer.
    EXPECT_EQ(state.RecordMode, records::record_mode::kLoaded);
    EXPECT_EQ(jobs->record_mode(), records::record_mode::kLoaded);
  }
}

}  // namespace
}  // namespace tavrel::master_data::codes_form_test
