// Record search on the recording double: the selections built from the
// fields (tables of texts sent), and what the rows found lead to: a message,
// the one record loaded, the pick list, the delete question.
#include "app/records/search_records.h"

#include "app/records/open_form.h"
#include "app/records/selection_list.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

// A form with validity fields 1, 2 and 3 (3 an unbound operation date).
constexpr const char* kTariffsForm = R"(form Tariffe mdi_child
tag "0|#0|#1,#2,#3"
control input_field Fendrix1 0
  nome "TAR.CODICE"
  picture "#N = '#T'"
control input_field Fendrix1 1
  nome "TAR.DATAIN"
  picture "#N = '#T'"
control input_field Fendrix1 2
  nome "TAR.DATAFI"
  picture "#N = '#T'"
control input_field Fendrix1 3
  nome "DATAOP"
  picture "TAR.DATAIN <= '#T'"
)";

// A customer-like form: master field 0 on ANA__UTE, two detail grids of two
// columns each, linked to field 0.
constexpr const char* kCustomersForm = R"(form Clienti mdi_child
tag "2,2,2,|#0|"
control input_field Fendrix1 0
  nome "ANA__UTE.UTPOSIZ"
  picture "#N = #I"
  tipo 2
control input_field Fendrix1 1
  nome "ANA__UTE.UTNOME"
  picture "#N LIKE '#S'"
  ordinamento "C"
control input_field Fendrix2 0
  nome "mov__dco.dcdata"
  picture "#N = '#T'"
  ordinamento "D"
control input_field Fendrix2 1
  nome "mov__dco.dcimpo"
  picture "#N = '#T'"
control input_field Fendrix2 2
  nome "mov__let.ltlett"
  picture "#N = '#T'"
control input_field Fendrix2 3
  nome "mov__let.ltnota"
  picture "#N = '#T'"
  ordinamento "C"
control grid Grid1 0
  tag "mov__dco.dcposiz=#0 "
control grid Grid1 1
  tag "mov__let.ltposiz=#0 "
)";

// Each test compares the program text character for character, so doubled blanks and the case of
// "and" or "And" count. The message boxes have to be expected before the search that shows them.
class SearchTest : public RecordsTest {
 protected:
  std::shared_ptr<DataForm> open(const char* text) {
    auto form = open_form(text);
    // Clears what opening the form may have sent, so that a test starts from an empty record of
    // programs.
    forget_programs();
    return form;
  }
  // What a search sent, by the engine's programs.
  Texts search(DataForm& form, bool include_validity = true) {
    // Cleared before each search, because several tests search twice with one form and compare
    // each result on its own.
    forget_programs();
    SearchRecords(form, include_validity, true);
    return programs();
  }
};

TEST_F(SearchTest, SelectionTextsFromTheFields) {
  struct Case {
    const char* what;
    std::function<void(DataForm&)> fill;
    std::string expected;
  };
  // Each fill sets only the fields its case is about; the rest stay blank and must add nothing to
  // the where clause. The field's picture shapes its condition: the same kind of text value comes
  // out with LIKE for STDESCR and with = for STFOGNA.
  const Case cases[] = {
      {"code only: two blanks after where",
       [](DataForm& f) { f.Fendrix1(0).set_valore(FormValue::real(12)); },
       std::string(kStreetsSelection) + " ANA__STR.STCODIC = 12 for extract;"},
      {"two conditions joined by And",
       [](DataForm& f) {
         f.Fendrix1(1).set_valore(FormValue::text("ROMA%"));
         f.Fendrix1(4).set_valore(FormValue::text("S"));
       },
       std::string(kStreetsSelection) + " ANA__STR.STDESCR LIKE 'ROMA%' And ANA__STR.STFOGNA = 'S' for extract;"},
      {"ascending and descending sort letters",
       [](DataForm& f) {
         // C sorts ascending and D descending. Fields 0 and 1 have no value here, so a sort letter
         // works without a condition. Field 3 supplies the one condition the search needs, since
         // without any nothing would be sent.
         f.Fendrix1(0).set_ordinamento("C");
         f.Fendrix1(1).set_ordinamento("D");
         f.Fendrix1(3).set_valore(FormValue::text("00100"));
       },
       std::string(kStreetsSelection) +
           " ANA__STR.ST__CAP = '00100' order by ANA__STR.STCODIC asc,ANA__STR.STDESCR desc for extract;"},
      {"a zero is no condition",
       [](DataForm& f) {
         // The code's 0 counts as blank, so no "STCODIC = 0" appears. The second field keeps the
         // search from stopping for lack of conditions.
         f.Fendrix1(0).set_valore(FormValue::real(0));
         f.Fendrix1(4).set_valore(FormValue::text("N"));
       },
       std::string(kStreetsSelection) + " ANA__STR.STFOGNA = 'N' for extract;"},
  };
  // A fresh form for each case keeps the values and sort letters of one from leaking into the
  // next; it is unloaded at the end of the pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = open(kStreetsForm);
    c.fill(*form);
    expect_box("Nessun elemento trovato per la selezione richiesta");
    EXPECT_EQ(search(*form), Texts{c.expected});
    // The mode is kLoaded even though no record was found.
    EXPECT_EQ(form->record_mode(), record_mode::kLoaded);
    app.unload(*form);
  }
}

TEST_F(SearchTest, WithoutConditionsNothingIsSent) {
  auto form = open(kStreetsForm);
  // The byte F9 is the accented u in Latin-1. The blank after it ends the hex escape, which would
  // otherwise take in any following hex digit.
  expect_box("Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA");
  EXPECT_EQ(search(*form), Texts{});
  EXPECT_EQ(state.RecordMode, record_mode::kLoaded);
  EXPECT_EQ(form->record_mode(), record_mode::kLoaded);
}

TEST_F(SearchTest, ValidityFieldsTakePartOnlyWhenAsked) {
  auto form = open(kTariffsForm);
  form->Fendrix1(0).set_valore(FormValue::text("A"));
  form->Fendrix1(1).set_valore(FormValue::text("01/01/2026"));
  // The operation date's own name, DATAOP, has no table and stays out of the column list. Its
  // picture names TAR.DATAIN instead, so the value 16/12/2026 becomes the condition TAR.DATAIN <=
  // '16/12/2026'.
  form->Fendrix1(3).set_valore(FormValue::text("16/12/2026"));
  const std::string head = "Select All TAR.CODICE,TAR.DATAIN,TAR.DATAFI,User,DatAgg from TAR where ";
  expect_box("Nessun elemento trovato per la selezione richiesta");
  // Fields 1 and 3 hold values but are passed over as validity fields. TAR.DATAIN and TAR.DATAFI
  // are still selected: the flag affects the conditions, not the columns.
  EXPECT_EQ(search(*form, false), Texts{head + " TAR.CODICE = 'A' for extract;"});
  expect_box("Nessun elemento trovato per la selezione richiesta");
  // Same form, same values: now fields 1 and 3 add their conditions, while the blank field 2 still
  // adds none.
  EXPECT_EQ(search(*form, true),
            Texts{head + " TAR.CODICE = 'A' And TAR.DATAIN = '01/01/2026' And TAR.DATAIN <= '16/12/2026' for extract;"});
}

TEST_F(SearchTest, DetailGridsJoinWhenTheyHoldConditions) {
  auto form = open(kCustomersForm);
  const std::string head = "Select All ANA__UTE.UTPOSIZ,ANA__UTE.UTNOME,User,DatAgg from ANA__UTE";
  form->Fendrix1(1).set_valore(FormValue::text("ROSSI"));
  expect_box("Nessun elemento trovato per la selezione richiesta");
  // With no detail condition neither detail table is joined, and the sort letters on dcdata and
  // ltnota are ignored too.
  EXPECT_EQ(search(*form), Texts{head + " where  ANA__UTE.UTNOME LIKE 'ROSSI' order by ANA__UTE.UTNOME asc for extract;"});

  // Only the second grid holds a condition: only its sort column joins.
  form->Fendrix2(2).set_valore(FormValue::text("X"));
  expect_box("Nessun elemento trovato per la selezione richiesta");
  // The link comes from the grid's tag: in "mov__let.ltposiz=#0 " the #0 is replaced by the column
  // name of master field 0, not by its value. That ties the detail rows to their master record
  // inside the one statement.
  EXPECT_EQ(search(*form), Texts{head + ",mov__let where  ANA__UTE.UTNOME LIKE 'ROSSI' and mov__let.ltlett = 'X' And "
                                        "mov__let.ltposiz= ANA__UTE.UTPOSIZ  order by ANA__UTE.UTNOME asc,mov__let.ltnota "
                                        "asc for extract;"});

  // A hidden grid is left out; a detail condition alone starts the list.
  form->Fendrix1(1).set_valore(FormValue());
  form->Fendrix2(0).set_valore(FormValue::text("01/02/2026"));
  // Field 2 of the details still holds "X", so hiding its grid is what removes the mov__let table,
  // condition and sort column from the next text.
  form->Grid1(1).set_visible(false);
  expect_box("Nessun elemento trovato per la selezione richiesta");
  EXPECT_EQ(search(*form), Texts{head + ",mov__dco where mov__dco.dcdata = '01/02/2026' And mov__dco.dcposiz= "
                                        "ANA__UTE.UTPOSIZ  order by ANA__UTE.UTNOME asc,mov__dco.dcdata desc for extract;"});
}

TEST_F(SearchTest, BuildSelectionClauses) {
  auto streets = open(kStreetsForm);
  streets->Fendrix1(0).set_valore(FormValue::real(7));
  // The result has two parts split by "|": the tables, each followed by a comma, then the
  // conditions and any order by. The words where and for extract are not included.
  EXPECT_EQ(BuildSelectionClauses(*streets), "ANA__STR,| ANA__STR.STCODIC = 7");

  auto customers = open(kCustomersForm);
  customers->Fendrix1(0).set_valore(FormValue::real(3));
  customers->Fendrix2(2).set_valore(FormValue::text("X"));
  customers->Grid1(1).set_visible(false);  // every grid counts here
  // Unlike the search, this counts a hidden grid and also one without conditions: mov__dco appears
  // among the tables and in the order by although none of its fields is filled.
  EXPECT_EQ(BuildSelectionClauses(*customers),
            "ANA__UTE,mov__dco,mov__let,| ANA__UTE.UTPOSIZ = 3 And mov__let.ltlett = 'X' And mov__let.ltposiz= "
            "ANA__UTE.UTPOSIZ  order by ANA__UTE.UTNOME asc,mov__dco.dcdata desc,mov__let.ltnota asc");
}

}  // namespace
}  // namespace tavrel::records::testing

namespace tavrel::records::testing {
namespace {

TEST_F(SearchTest, DeleteBySearchTakesTheDetailRowsAlong) {
  auto form = open(kCustomersForm);
  form->Fendrix1(1).set_valore(FormValue::text("ROSSI"));
  const std::string select =
      "Select All ANA__UTE.UTPOSIZ,ANA__UTE.UTNOME,User,DatAgg from ANA__UTE where  ANA__UTE.UTNOME LIKE 'ROSSI' order "
      "by ANA__UTE.UTNOME asc for extract;";
  // One row is scripted, and that is the count the delete question below must show.
  api.select(select, {texts({"10001", "ROSSI", "op1", "16/12/2026"})}, 4);
  // One transaction: the details first, then the records.
  const std::string deletes =
      "begin work; "
      "delete mov__dco where mov__dco.dcposiz in (select ANA__UTE.UTPOSIZ from ANA__UTE where  ANA__UTE.UTNOME LIKE "
      "'ROSSI'); "
      "delete mov__let where mov__let.ltposiz in (select ANA__UTE.UTPOSIZ from ANA__UTE where  ANA__UTE.UTNOME LIKE "
      "'ROSSI'); "
      "delete ANA__UTE where  ANA__UTE.UTNOME LIKE 'ROSSI'; commit work;";
  expect_box("Eliminare  1 elementi ?", MsgAnswer::ok);
  // This mode makes the search end in the delete question instead of loading the one record found.
  state.RecordMode = record_mode::kDeleteBySearch;
  EXPECT_EQ(search(*form), (Texts{select, deletes}));
  // The test never fills field 0, so a value here would be the 10001 of the deleted record.
  EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix1(0).valore()));

  // A refused delete shows the engine's error.
  brenvox::corvinde::testing::ScriptedProgram refused;
  // Only the delete is made to fail. The select is not scripted again and field 1 is not refilled,
  // so this second run also relies on both outlasting the first delete.
  refused.exec_answer = -1;
  api.on(deletes, refused);
  expect_box("Eliminare  1 elementi ?", MsgAnswer::ok);
  expect_box("-1" + api.failure.message);  // the query control shows the engine's error
  state.RecordMode = record_mode::kDeleteBySearch;
  EXPECT_EQ(search(*form), (Texts{select, deletes}));
}

}  // namespace
}  // namespace tavrel::records::testing

