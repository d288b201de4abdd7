// The faces of the jobs run at once on the recording double: caption,
// visible fields, Tab's round and the lists of each, and what sets a job
// apart (code 7's greyed date, code 8's chosen bill, code 30's two event
// fields, code 18's item types, code 17's single-choice lists, code 2's
// taller window).
#include <gtest/gtest.h>

#include "controls/inputfield/field_label.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/requests/tests/request_mask_fixture.h"

namespace tavrel::requests {
namespace {

using testing::RequestMaskTest;
using brenvox::fendrix::InputField;
using Items = std::vector<std::string>;

class ImmediateLayoutsTest : public RequestMaskTest {
 protected:
  // Opens a customer whose bills grid holds these rows, with `chosen` (a
  // row of the grid, the heading being 0) as its current row.
  brenvox::forms::Grid& open_customer_bills(const std::vector<Items>& rows, int chosen) {
    customer = app.create<customers::CustomerForm>(state, services);
    records::OpenForm(*customer, true, "");
    app.run_until_idle();
    state.OpenCustomerForm = customer.get();
    brenvox::forms::Grid& bills = customer->Grid1(customers::kBillsGrid);
    bills.set_visible(true);
    bills.set_rows(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) bills.set_cell(int(r) + 1, int(c), rows[r][c]);
    bills.set_row(chosen);
    return bills;
  }

  static Items items_of(const brenvox::forms::ListBox& list) {
    Items items;
    for (int i = 0; i < list.list_count(); ++i) items.push_back(list.list(i));
    return items;
  }
  static std::vector<int> ticks_of(const brenvox::forms::ListBox& list) {
    std::vector<int> ticked;
    for (int i = 0; i < list.list_count(); ++i)
      if (list.checked(i)) ticked.push_back(i);
    return ticked;
  }

  void TearDown() override {
    state.OpenCustomerForm = nullptr;
    RequestMaskTest::TearDown();
  }

  std::shared_ptr<customers::CustomerForm> customer;
};

// Period, year, number, letters, issue date, as the customer's grid shows a bill.
const Items kBill{"1.234", "2026", "000157", "A", "15/03/2026"};

TEST_F(ImmediateLayoutsTest, EachJobShowsItsFieldsListsAndTabRound) {
  struct Case {
    int code;
    std::string caption;
    std::vector<int> fields;
    Items tab_round;
    Items list1;
    std::vector<int> list1_ticked;
    Items list2;
    std::vector<int> list2_ticked;
  };
  const Items kKinds{"Tutte", "Stampate", "Da Stampare"};
  const Items kSummaryRound{"Fendrix1(0)", "Fendrix1(1)", "Fendrix1(6)",  "Fendrix1(2)", "Fendrix1(3)",
                            "Fendrix1(7)", "Fendrix1(5)", "Fendrix1(12)", "Fendrix1(13)", "List2"};
  const std::vector<int> kSummaryFields{0, 1, 2, 3, 5, 6, 7, 12, 13};
  const std::vector<Case> cases{
      {7, "Elaborazione fattura ", {0, 1, 7, 8}, {"Fendrix1(0)", "Fendrix1(1)", "List1", "List2"},
       {"Utilizza credito da scheda"}, {0}, {"Pag.obbligato su ccp"}, {0}},
      {8, "Elaborazione relativa a documento n. 000157/A del 15/03/2026", {0, 1, 7},
       {"Fendrix1(0)", "Fendrix1(1)", "List2"}, {}, {}, {"Nota di credito", "Perdita su credito"}, {0}},
      {30, "Maschera Selezione ", {0, 2, 3, 6, 12, 13},
       {"Fendrix1(0)", "Fendrix1(6)", "Fendrix1(2)", "Fendrix1(3)", "Fendrix1(12)", "Fendrix1(13)"}, {}, {}, {}, {}},
      {0, "Riepilogo fatturato", kSummaryFields, kSummaryRound, {}, {}, {"Tutte", "Stampate", "Da Stampare",
       "Incassate", "Da Incassare"}, {}},
      {1, "Riepilogo incassi", kSummaryFields, kSummaryRound, {}, {}, {"Da Incassare", "Incassato",
       "Su data emissione"}, {}},
      {2, "Riepilogo fatturato per competenza", kSummaryFields, kSummaryRound, {}, {}, kKinds, {}},
      {18, "Caricamento facilitato voci aggiunte in bolletta ed eventi",
       {0, 1, 2, 3, 6, 7, 8, 9, 10, 20, 27, 28, 29, 30, 31, 32, 33},
       {"Fendrix1(0)", "Fendrix1(1)", "Fendrix1(6)", "Fendrix1(8)", "Fendrix1(9)", "Fendrix1(30)",
        "Fendrix1(31)", "Fendrix1(20)", "Fendrix1(27)", "Fendrix1(7)", "Fendrix1(32)", "Fendrix1(33)",
        "Fendrix1(3)", "Fendrix1(28)", "Fendrix1(10)", "Fendrix1(2)", "Fendrix1(29)", "Check1"},
       {}, {}, {}, {}},
      {17, "Generazione lettere di diffida e messa in mora", {0, 1, 2, 3, 6, 10, 12, 14, 15, 16, 17, 18, 27},
       {"Fendrix1(0)", "Fendrix1(27)", "Fendrix1(2)", "Fendrix1(6)", "Fendrix1(1)", "Fendrix1(10)",
        "Fendrix1(12)", "Fendrix1(3)", "Fendrix1(18)", "Fendrix1(16)", "Fendrix1(17)", "Fendrix1(14)",
        "Fendrix1(15)", "List1", "List2"},
       {"PDF", "FILE"}, {0}, {"Con Mora", "Senza Mora"}, {0}},
  };
  open_customer_bills({kBill}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code);
    MaskSel& mask = open_job(c.code, false);
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_EQ(visible_fields(mask), c.fields);
    EXPECT_EQ(tab_cycle(mask), c.tab_round);
    EXPECT_EQ(mask.List1().visible(), !c.list1.empty());
    EXPECT_EQ(mask.List2().visible(), !c.list2.empty());
    EXPECT_EQ(items_of(mask.List1()), c.list1);
    EXPECT_EQ(items_of(mask.List2()), c.list2);
    EXPECT_EQ(ticks_of(mask.List1()), c.list1_ticked);
    EXPECT_EQ(ticks_of(mask.List2()), c.list2_ticked);
    EXPECT_EQ(mask.Check1().visible(), c.code == 18);
    EXPECT_FALSE(mask.Codice(19).visible() || mask.Codice(23).visible());
  }
}

// The captions a layout gives its rows, and the help panel's text.
TEST_F(ImmediateLayoutsTest, LayoutsRecaptionTheirRows) {
  struct Case {
    int code;
    std::vector<std::pair<int, std::string>> labels;
    std::string help_start;  // empty: no help panel
  };
  const std::vector<Case> cases{
      {7, {{0, "Codice Periodo"}, {1, "Anno"}, {8, "Ricalcolo dal"}, {6, "Alfa"}}, ""},
      {30, {{0, "Codice Evento Iniziale"}, {5, "Codice Evento Finale"}, {2, "Codice Categoria"},
            {10, "Codice strada"}, {11, "Intervallo Date"}}, ""},
      {1, {{5, "Codice Comune"}, {10, "Codice strada"}, {8, "Tipo fatturato"}, {6, "Retrobarra documenti"},
           {4, "Pagamento richiesto a mezzo"}}, "INTERVALLO DATE: In qualunque caso,lasciate in bianco"},
      {2, {{8, "Tipo fatturato"}}, "Riepiloga il fatturato del periodo indicato"},
      {18, {{0, "Periodo di inserimento voci"}, {5, "Codici voci da aggiungere"}, {8, "Codice Iva"},
            {18, "Tipo voce"}, {4, "Periodo riferimento"}, {10, "Eventi da aggiungere"}, {9, "In data"},
            {2, "Eventi da eliminare"}, {24, "Cancella flag stato ufficio legale su scheda "}}, ""},
      {17, {{0, "Codice Eventi"}, {5, "Importo minimo"}, {1, "N.boll."}, {9, "Data Richiesta"},
            {11, "Data Minima"}, {10, "Cliente da diffidare"}, {16, "Codice Periodo voce di addebito"}},
       "La diffida viene considerata eseguita"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code);
    MaskSel& mask = open_job(c.code, false);
    for (const auto& [index, caption] : c.labels) {
      EXPECT_TRUE(mask.Codice(index).visible()) << index;
      EXPECT_EQ(mask.Codice(index).caption(), caption) << index;
    }
    const auto& help = dynamic_cast<const brenvox::forms::Label&>(mask.control(kLabel1));
    EXPECT_EQ(help.visible(), !c.help_start.empty());
    if (help.visible()) {
      EXPECT_EQ(help.caption().rfind(c.help_start, 0), 0u) << help.caption();
    }
  }
}

TEST_F(ImmediateLayoutsTest, TheInvoiceOffersTheRecalculationDateGreyed) {
  MaskSel& mask = open_job(7, false);
  EXPECT_TRUE(mask.Fendrix1(8).visible());
  EXPECT_FALSE(mask.Fendrix1(8).enabled());
  EXPECT_FALSE(mask.Codice(8).enabled());
  EXPECT_EQ(mask.Fendrix1(8).tooltip(), "Indicare la data da cui partire per effettuare un eventuale conguaglio");
  EXPECT_EQ(mask.Fendrix1(7).tooltip(), "Parte alfabetica numero documento");
  EXPECT_FALSE(mask.Fendrix1(7).tab_stop());
}

// The bill is read as the grid shows it: thousands points and decimal
// commas in the period, empty letters.
TEST_F(ImmediateLayoutsTest, TheCreditNoteOpensOnTheChosenBill) {
  struct Case {
    Items bill;
    std::string period;
    std::string caption;
  };
  const std::vector<Case> cases{
      {kBill, "1234", "Elaborazione relativa a documento n. 000157/A del 15/03/2026"},
      {{"12,0", "2025", "88", "", "01/12/2025"}, "12", "Elaborazione relativa a documento n. 88/ del 01/12/2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const Items other{"5", "2024", "1", "B", "01/01/2024"};
    brenvox::forms::Grid& bills = open_customer_bills({other, c.bill}, 2);
    MaskSel& mask = open_job(8, false);
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_EQ(mask.Fendrix1(0).input(), c.period);
    EXPECT_EQ(mask.Fendrix1(1).input(), c.bill[1]);
    EXPECT_EQ(mask.Fendrix1(7).input(), c.bill[3]);
    EXPECT_EQ(bills.row(), 2);
    EXPECT_EQ(bills.col(), 3);
    app.unload(mask);
    app.unload(*customer);
    app.run_until_idle();
  }
}

TEST_F(ImmediateLayoutsTest, TheFinalEventSharesTheInitialEventsFace) {
  MaskSel& mask = open_job(30, false);
  const InputField& initial = mask.Fendrix1(0);
  const InputField& final_event = mask.Fendrix1(6);
  EXPECT_EQ(final_event.perc_stat(), initial.perc_stat());
  EXPECT_EQ(final_event.bounds().width, initial.bounds().width);
  for (const InputField* event : {&initial, &final_event}) {
    EXPECT_EQ(event->codice(), "Eventi.CODICE");
    EXPECT_EQ(event->decodifica(), "Eventi.DESCRI");
    EXPECT_EQ(event->lunghezza(), 3);
    EXPECT_EQ(event->picture(), "#N = #I");
  }
  EXPECT_EQ(final_event.nome(), "Note");
  EXPECT_EQ(final_event.tooltip(), "Codice dell'evento finale");
}

TEST_F(ImmediateLayoutsTest, AnAddedItemsTypeIsOnlyM) {
  MaskSel& mask = open_job(18, false);
  for (int type : {9, 7}) {
    SCOPED_TRACE(type);
    InputField& field = mask.Fendrix1(type);
    EXPECT_EQ(field.range(), "M");
    expect_message("Valore non accettabile: " + brenvox::fendrix::field_label(field));
    EXPECT_FALSE(field.valida_input("X"));
    EXPECT_TRUE(field.valida_input("M"));
  }
  for (int event : {2, 3, 28, 29}) EXPECT_EQ(mask.Fendrix1(event).codice(), "Eventi.CODICE") << event;
  EXPECT_FALSE(mask.Check1().value());
}

TEST_F(ImmediateLayoutsTest, TheNoticesTickOneOutputOnly) {
  MaskSel& mask = open_job(17, false);
  mask.List1().person_tick(1);
  EXPECT_FALSE(mask.List1().checked(0));
  EXPECT_TRUE(mask.List1().checked(1));
  EXPECT_TRUE(mask.Fendrix1(10).obbligatorio());
  EXPECT_EQ(mask.Fendrix1(6).input(), "") << "the preset amount goes with the opener's clearing";
  EXPECT_EQ(mask.Fendrix1(6).decimali(), 2);
}

TEST_F(ImmediateLayoutsTest, TheAccrualSummaryHasTheTallerWindowAndHelp) {
  MaskSel& billed = open_job(0, false);
  MaskSel& accrual = open_job(2, false);
  EXPECT_EQ(accrual.bounds().height - billed.bounds().height, 225);
  EXPECT_EQ(accrual.control(kLabel1).bounds().height - billed.control(kLabel1).bounds().height, 450);
  EXPECT_EQ(billed.bounds().width, accrual.bounds().width);
}

}  // namespace
}  // namespace tavrel::requests
