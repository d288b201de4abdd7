// The accounting movements (22) and the credit/debit list (23), queued.
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

// Both lists pick customers by type, so the street field becomes the code
// of the customer-type table.
ShownControl customer_type(int left, int top) {
  // Returns the field alone; the caller adds label 10, recaptioned "Tipologia utente", 240 twips
  // above it: 1500 and 1740 in the movements, 600 and 840 in the credit/debit list. Change the
  // label and this binding together, since elsewhere the same pair asks for the street.
  return {.control = field(3),
          .left = left,
          .top = top,
          .width = kLeftColumnWidth,
          .tooltip = "Codice Tipologia",
          .binding = {.tipo = field_type::kNumber,
                      .lunghezza = 3,
                      .range = "",
                      .codice = "Tipo.CODICE",
                      .decodifica = "Tipo.DESCRI"}};
}

// Sets no tab order, unlike the credit/debit list. The list of kinds ends at 360 + 1100 = 1460,
// just above the customer-type label at 1500, so a taller list means moving the rows below it.
MaskLayout accounting_movements() {
  return {.caption = "Richiesta tabulato movimenti contabili",
          .width = 6500,
          .height = 3500,
          .shown = {{.control = label(9), .caption = "Tipologia richiesta", .left = 0, .top = 120, .width = kLeftColumnWidth},
                    {.control = kList2, .left = 0, .top = 360, .width = kLeftColumnWidth, .height = 1100},
                    {.control = label(10), .caption = "Tipologia utente", .left = 0, .top = 1500, .width = kLeftColumnWidth},
                    customer_type(0, 1740),
                    request_note_label(0, 2100),
                    request_note_field(0, 2320),
                    {.control = label(11), .caption = "Intervallo Date", .left = 4000, .top = 120},
                    {.control = field(12), .left = 4000, .top = 360},
                    {.control = field(13), .left = 4000, .top = 600}},
          .list2 = {.items = {"Giornale", "Mastrini", "Riepilogo Giornale", "Saldi"}}};
}

// A single column, set in by 150 twips, with Tab going from top to bottom. The category's label
// and field give only their place and width. The panel ends at 1650 + 1200 = 2850, within the
// window's 3700.
MaskLayout credit_and_debit() {
  return {.caption = "Situazione credito/debito clienti",
          .width = 4500,
          .height = 3700,
          .shown = {{.control = label(2), .left = 150, .top = 120, .width = kLeftColumnWidth},
                    {.control = field(2), .left = 150, .top = 360, .width = kLeftColumnWidth},
                    {.control = label(10), .caption = "Tipologia utente", .left = 150, .top = 600, .width = kLeftColumnWidth},
                    customer_type(150, 840),
                    request_note_label(150, 1100),
                    request_note_field(150, 1320),
                    {.control = kLabel1, .left = 170, .top = 1650, .width = kLeftColumnWidth, .height = 1200}},
          .tab_order = {field(2), field(3), field(6)},
          // An empty panel below the note.
          .label1_text = {"   "}};
}

}  // namespace

// Gives other source files access to the builder above, which is local to this one.
MaskLayout accounting_movements_layout() { return accounting_movements(); }
MaskLayout credit_and_debit_list_layout() { return credit_and_debit(); }

}  // namespace tavrel::requests
