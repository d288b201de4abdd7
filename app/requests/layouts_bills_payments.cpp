// The bills (3), quantities (10) and payments (4) lists and the tax-registry
// file (21), queued; the billed and collected totals up to a date (3), at
// once.
#include <string>

#include "app/requests/designed_face.h"
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

using brenvox::forms::Alignment;

// What the queued lists of bills offer to choose; the quantities and the
// tax-registry file offer the first three.
const std::vector<std::string_view> kBillKinds{"Tutte",        "Stampate",     "Da Stampare", "Incassate",
                                               "Da Incassare", "Registro Iva", "Riepilogativo"};
const std::vector<std::string_view> kPrintKinds{kBillKinds.begin(), kBillKinds.begin() + 3};
const std::vector<std::string_view> kPaymentKinds{"Da Incassare", "Incassato", "Da Incassare Formato Tabulato",
                                                  "Incassato Formato Tabulato", "Situazione Clienti"};

// The bills, quantities and payments lists share one face and differ in
// the caption and the kinds their list offers.
MaskLayout billing_list(std::string_view caption, std::vector<std::string_view> kinds) {
  ShownControl note = request_note_field(0, 1790);
  note.binding.input = "Tabulato bollette:";
  return {.caption = caption,
          .height = 4275,
          .shown = {{.control = label(0), .caption = "Codice Periodo", .left = 0, .top = 120, .width = 3255},
                    {.control = field(0), .left = 0, .top = 360, .width = 3255},
                    {.control = label(1), .left = 3240, .top = 120},
                    {.control = field(1), .left = 3240, .top = 360},
                    {.control = label(2), .left = 0, .top = 600, .width = kLeftColumnWidth},
                    {.control = field(2), .left = 0, .top = 840, .width = kLeftColumnWidth, .tooltip = "categoria"},
                    {.control = label(10), .caption = "Codice strada", .left = 0, .top = 1080, .width = kLeftColumnWidth},
                    {.control = field(3), .left = 0, .top = 1320, .width = kLeftColumnWidth},
                    request_note_label(0, 1560),
                    note,
                    {.control = label(6),
                     .caption = "Retrobarra documenti",
                     .left = 0,
                     .top = 2030,
                     .width = 3600,
                     .tooltip = "Alfa documenti",
                     .alignment = Alignment::left},
                    {.control = field(7), .left = 3600, .top = 2030, .width = 260},
                    {.control = label(4),
                     .caption = "Pagamento richiesto a mezzo",
                     .left = 0,
                     .top = 2270,
                     .width = 3600,
                     .alignment = Alignment::left},
                    {.control = field(5),
                     .left = 3600,
                     .top = 2270,
                     .width = 260,
                     .tooltip = "P=Posta B=Banca",
                     .binding = {.range = "P;B;"}},
                    {.control = label(3), .caption = "Stato utente", .left = 4200, .top = 2270, .width = 2000},
                    {.control = field(4),
                     .left = 6150,
                     .top = 2270,
                     .tooltip = "Campo vuoto o F=In fatturazione D=Disdetti R=Rimossi S=Sospesi A=Attesa allaccio"},
                    {.control = label(11), .caption = "Intervallo Date", .left = 7920, .top = 120},
                    {.control = field(12), .left = 7920, .top = 360},
                    {.control = field(13), .left = 7920, .top = 600},
                    {.control = label(8), .caption = "Tipo fatturato", .left = 4200, .top = 120, .width = 3372},
                    {.control = kList2, .left = 4200, .top = 360, .height = 1800}},
          .tab_order = {field(0), field(1), field(2), field(3), field(6), field(7), field(5), field(4), field(12),
                        field(13), kList2},
          .list2 = {.items = std::move(kinds)}};
}

// The tax-registry file keeps the designed face, without tab stops; the
// activation shows its list.
MaskLayout tax_registry_file() {
  MaskLayout face{.shown = designed_face(), .list2 = {.items = kPrintKinds}};
  face.shown.push_back({.control = kList2});
  return face;
}

// The totals up to a date: the final date and five accounting reasons of
// payments, each label beside its field; no other row of the design is in
// view in this small window.
MaskLayout totals_to_date() {
  MaskLayout totals{.caption = "Raggruppamento fatturato e incassato a data",
                    .width = 6500,
                    .height = 4500,
                    .shown = {{.control = label(11), .caption = "Data finale", .left = 200, .top = 600},
                              {.control = field(12),
                               .left = 1900,
                               .top = 600,
                               .tooltip = "Data entro la quale rientrano i documenti ed i movimenti contabili",
                               .binding = {.obbligatorio = true}},
                              {.control = kLabel1, .left = 700, .top = 2600, .width = 4800, .height = 900}},
                    .tab_order = {field(12)},
                    .label1_text = {"Prende i documenti ed i relativi movimenti contabili la cui data e' compresa "
                                    "entro la Data Finale."}};
  // Only the first reason is mandatory.
  for (int place = 0; place < 5; ++place) {
    const int top = 900 + 300 * place;
    totals.shown.push_back({.control = label(19 + place), .left = 200, .top = top});
    totals.shown.push_back(
        {.control = field(22 + place), .left = 1900, .top = top, .binding = {.obbligatorio = place == 0}});
    totals.tab_order.push_back(field(22 + place));
  }
  return totals;
}

}  // namespace

MaskLayout bills_list_layout() { return billing_list("Richiesta tabulato bollette", kBillKinds); }
MaskLayout quantities_list_layout() { return billing_list("Richiesta tabulato quantit\xE0", kPrintKinds); }
MaskLayout payments_list_layout() { return billing_list("Richiesta tabulato incassi", kPaymentKinds); }
MaskLayout tax_registry_file_layout() { return tax_registry_file(); }
MaskLayout totals_to_date_layout() { return totals_to_date(); }

}  // namespace tavrel::requests
