// The faces of the queued lists (movements, credit/debit, bills, quantities,
// payments, tax registry, code tables, period deletion, round renumbering)
// and of the totals up to a date, as the opener shows them: what is in
// view, Tab's way through it, the lists' kinds and the help panel.
#include <gtest/gtest.h>

#include "app/requests/tests/request_mask_fixture.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::requests {
namespace {

using brenvox::fendrix::InputField;
using testing::RequestMaskTest;

std::string name_of(const brenvox::forms::Control& control) {
  return control.index() == brenvox::forms::kNoIndex ? control.name()
                                                     : control.name() + "(" + std::to_string(control.index()) + ")";
}

// The visible labels as "Codice(i) caption", in index order.
std::vector<std::string> visible_labels(const MaskSel& mask) {
  std::vector<std::string> shown;
  for (int i = 0; i <= 24; ++i)
    if (mask.Codice(i).visible()) shown.push_back(name_of(mask.Codice(i)) + " " + mask.Codice(i).caption());
  return shown;
}

// The visible controls other than labels and fields.
std::vector<std::string> visible_others(const MaskSel& mask) {
  std::vector<std::string> shown;
  for (const MaskControl& which : {kList1, kList2, kCheck1, kLabel1, kLabel2})
    if (mask.control(which).visible()) shown.emplace_back(which.name);
  return shown;
}

std::vector<std::string> items_of(const brenvox::forms::ListBox& list) {
  std::vector<std::string> items;
  for (int item = 0; item < list.list_count(); ++item) {
    EXPECT_FALSE(list.checked(item)) << "no kind starts ticked: " << list.list(item);
    items.push_back(list.list(item));
  }
  return items;
}

std::string label1_text(const MaskSel& mask) {
  return dynamic_cast<const brenvox::forms::Label&>(mask.control(kLabel1)).caption();
}

using Names = std::vector<std::string>;

const Names kDesignedLabels{"Codice(0) Codice Periodo",
                            "Codice(1) Anno",
                            "Codice(2) Codice Categoria",
                            "Codice(3) Stato",
                            "Codice(4) Mezzo",
                            "Codice(5) Note",
                            "Codice(6) Retrobarra fattura",
                            "Codice(10) Indirizzo utenza"};
const std::vector<int> kDesignedFields{0, 1, 2, 3, 4, 5, 6, 7};
const Names kBillingLabels{"Codice(0) Codice Periodo",
                           "Codice(1) Anno",
                           "Codice(2) Codice Categoria",
                           "Codice(3) Stato utente",
                           "Codice(4) Pagamento richiesto a mezzo",
                           "Codice(5) Nota alla richiesta",
                           "Codice(6) Retrobarra documenti",
                           "Codice(8) Tipo fatturato",
                           "Codice(10) Codice strada",
                           "Codice(11) Intervallo Date"};
const std::vector<int> kBillingFields{0, 1, 2, 3, 4, 5, 6, 7, 12, 13};
const Names kBillingTabs{"Fendrix1(0)", "Fendrix1(1)", "Fendrix1(2)",  "Fendrix1(3)",  "Fendrix1(6)", "Fendrix1(7)",
                         "Fendrix1(5)", "Fendrix1(4)", "Fendrix1(12)", "Fendrix1(13)", "List2"};
const Names kPrintKinds{"Tutte", "Stampate", "Da Stampare"};
const Names kNoteOnly{"Codice(5) Nota alla richiesta"};

TEST_F(RequestMaskTest, EachListJobShowsItsOwnFace) {
  struct Case {
    int code;
    bool queued;
    std::string caption;
    int width;  // outer size; the design's is 10245 by 9765
    int height;
    Names labels;
    std::vector<int> fields;
    Names others;
    Names tabs;
    Names list2;
    std::string label1;
  };
  const std::vector<Case> cases{
      {22, true, "Richiesta tabulato movimenti contabili", 6500, 3500,
       {"Codice(5) Nota alla richiesta", "Codice(9) Tipologia richiesta", "Codice(10) Tipologia utente",
        "Codice(11) Intervallo Date"},
       {3, 6, 12, 13}, {"List2"}, {},
       {"Giornale", "Mastrini", "Riepilogo Giornale", "Saldi"}, "Label1"},
      {23, true, "Situazione credito/debito clienti", 4500, 3700,
       {"Codice(2) Codice Categoria", "Codice(5) Nota alla richiesta", "Codice(10) Tipologia utente"},
       {2, 3, 6}, {"Label1"}, {"Fendrix1(2)", "Fendrix1(3)", "Fendrix1(6)"}, {}, "   "},
      {3, true, "Richiesta tabulato bollette", 10245, 4275, kBillingLabels, kBillingFields, {"List2"}, kBillingTabs,
       {"Tutte", "Stampate", "Da Stampare", "Incassate", "Da Incassare", "Registro Iva", "Riepilogativo"}, "Label1"},
      {10, true, "Richiesta tabulato quantit\xE0", 10245, 4275, kBillingLabels, kBillingFields, {"List2"}, kBillingTabs,
       kPrintKinds, "Label1"},
      {4, true, "Richiesta tabulato incassi", 10245, 4275, kBillingLabels, kBillingFields, {"List2"}, kBillingTabs,
       {"Da Incassare", "Incassato", "Da Incassare Formato Tabulato", "Incassato Formato Tabulato",
        "Situazione Clienti"},
       "Label1"},
      {21, true, "Maschera Selezione ", 10245, 9765, kDesignedLabels, kDesignedFields, {"List2"}, {}, kPrintKinds,
       "Label1"},
      {3, false, "Raggruppamento fatturato e incassato a data", 6500, 4500,
       {"Codice(11) Data finale", "Codice(19) 1.a causale incasso", "Codice(20) 2.a causale incasso",
        "Codice(21) 3.a causale incasso", "Codice(22) 4.a causale incasso", "Codice(23) 5.a causale incasso"},
       {12, 22, 23, 24, 25, 26}, {"Label1"},
       {"Fendrix1(12)", "Fendrix1(22)", "Fendrix1(23)", "Fendrix1(24)", "Fendrix1(25)", "Fendrix1(26)"}, {},
       "Prende i documenti ed i relativi movimenti contabili la cui data e' compresa entro la Data Finale."},
      {1, true, "Richiesta al server del file tabulato strade", 6000, 1500, kNoteOnly, {6}, {}, {}, {},
       "Label1"},
      {5, true, "Richiesta al server del file tabulato voci bolletta", 6000, 1500, kNoteOnly, {6}, {}, {}, {},
       "Label1"},
      {6, true, "Richiesta al server del file tabulato voci IVA", 6000, 1500, kNoteOnly, {6}, {}, {}, {},
       "Label1"},
      {12, true, "Maschera Selezione ", 10245, 9765, kDesignedLabels, kDesignedFields, {}, {}, {}, "Label1"},
      {16, true, "Rinumerazione progressivo nel Giro letture", 6500, 2500,
       {"Codice(0) Codice Giro", "Codice(5) Nota alla richiesta"}, {0, 6}, {}, {"Fendrix1(0)", "Fendrix1(6)"}, {},
       "Label1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.queued ? " queued" : " at once"));
    // The load leaves the session's query control asking before it reads
    // several rows, whatever an earlier job left.
    state.Corvinde1->Tipo = brenvox::corvinde::tipo::kBatch;
    MaskSel& mask = open_job(c.code, c.queued);
    EXPECT_EQ(state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_EQ(mask.bounds().width, c.width);
    EXPECT_EQ(mask.bounds().height, c.height);
    EXPECT_EQ(visible_labels(mask), c.labels);
    EXPECT_EQ(visible_fields(mask), c.fields);
    EXPECT_EQ(visible_others(mask), c.others);
    EXPECT_EQ(tab_cycle(mask), c.tabs);
    EXPECT_EQ(items_of(mask.List2()), c.list2);
    EXPECT_TRUE(items_of(mask.List1()).empty());
    EXPECT_EQ(label1_text(mask), c.label1);
    app.unload(mask);
    app.run_until_idle();
  }
}

// The movements and the credit/debit lists pick customers by type, not by
// the street the design's field looks up.
TEST_F(RequestMaskTest, TheMovementListsLookTheCustomerTypeUp) {
  for (int code : {22, 23}) {
    SCOPED_TRACE(code);
    const InputField& type = open_job(code, true).Fendrix1(3);
    EXPECT_EQ(type.tooltip(), "Codice Tipologia");
    EXPECT_EQ(type.tipo(), field_type::kNumber);
    EXPECT_EQ(type.lunghezza(), 3);
    EXPECT_EQ(type.range(), "");
    EXPECT_EQ(type.codice(), "Tipo.CODICE");
    EXPECT_EQ(type.decodifica(), "Tipo.DESCRI");
    EXPECT_EQ(type.nome(), "CodStr");
    EXPECT_EQ(type.picture(), "#N = #I");
    EXPECT_EQ(type.perc_stat(), 80);
  }
}

TEST_F(RequestMaskTest, TheRenumberingAsksForAReadingRound) {
  MaskSel& mask = open_job(16, true);
  const InputField& round = mask.Fendrix1(0);
  EXPECT_EQ(mask.focused(), &round);
  EXPECT_EQ(round.tooltip(), "Codice giro che deve essere rinumerato");
  EXPECT_EQ(round.tipo(), field_type::kNumber);
  EXPECT_EQ(round.lunghezza(), 6);
  EXPECT_EQ(round.range(), "");
  EXPECT_EQ(round.codice(), "Giri.CODICE");
  EXPECT_EQ(round.decodifica(), "Giri.DESCRI");
  EXPECT_EQ(round.default_text(), "7,2|1,3|");
  EXPECT_EQ(mask.Fendrix1(6).tooltip(), "Inserire nota esplicativa della richiesta di elaborazione");
}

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
