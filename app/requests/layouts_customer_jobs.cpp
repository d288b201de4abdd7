// The customer's invoice (7) and credit note (8), and the events summary (30), run at once.
#include "app/requests/code_field_bindings.h"
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

namespace {

using brenvox::forms::Alignment;

// What the invoice and the credit note share: the bill's period and year,
// and its letters beside their caption "Alfa", reached with the mouse only.
std::vector<ShownControl> bill_fields(int letters_left, std::vector<ShownControl> others) {
  std::vector<ShownControl> shown{
      {.control = label(0), .caption = "Codice Periodo", .left = 0, .top = 120},
      {.control = field(0), .left = 0, .top = 360},
      {.control = label(1), .caption = "Anno", .left = 3240, .top = 120},
      {.control = field(1), .left = 3240, .top = 360},
      {.control = label(6), .caption = "Alfa", .left = letters_left, .top = 120, .width = 500,
       .alignment = Alignment::left},
      {.control = field(7), .left = letters_left + 150, .top = 360, .width = 260,
       .tooltip = "Parte alfabetica numero documento"},
  };
  shown.insert(shown.end(), others.begin(), others.end());
  return shown;
}

MaskLayout invoice() {
  return {
      .caption = "Elaborazione fattura ",
      .width = 9700,
      .height = 1300,
      .shown = bill_fields(9000,
                           {
                               {.control = label(8), .caption = "Ricalcolo dal", .left = 4000, .top = 120,
                                .enabled = false},
                               // Narrower than designed: it ended under List1.
                               {.control = field(8),
                                .left = 4000,
                                .top = 360,
                                .width = 1440,
                                .tooltip = "Indicare la data da cui partire per effettuare un eventuale conguaglio",
                                .enabled = false},
                               // One line high, so that it stands above List1.
                               {.control = kList2, .left = 5500, .top = 120, .height = 240},
                               {.control = kList1, .left = 5500, .top = 360},
                           }),
      // The greyed date is no tab stop: Tab could never stop there.
      .tab_order = {field(0), field(1), kList1, kList2},
      .list1 = {{"Utilizza credito da scheda"}, {0}},
      .list2 = {{"Pag.obbligato su ccp"}, {0}},
  };
}

// The caption here stands until the chosen bill names the document.
MaskLayout credit_note() {
  return {
      .caption = "Elaborazione di una nota di credito o di una perdita su credito",
      .width = 8200,
      .height = 1300,
      .shown = bill_fields(7500, {{.control = kList2, .left = 4000, .top = 120, .height = 700}}),
      .tab_order = {field(0), field(1), kList2},
      .list2 = {{"Nota di credito", "Perdita su credito"}, {0}},
  };
}

MaskLayout events_summary() {
  constexpr int kCodeWidth = 3855;
  constexpr int kDates = 4000;
  return {
      .width = 6000,
      .height = 2800,
      .shown =
          {
              {.control = label(0), .caption = "Codice Evento Iniziale", .left = 0, .top = 120, .width = kCodeWidth},
              {.control = field(0), .left = 0, .top = 360, .width = kCodeWidth,
               .tooltip = "Codice dell'evento iniziale", .binding = kEventCode},
              {.control = label(5), .caption = "Codice Evento Finale", .left = 0, .top = 600, .width = kCodeWidth},
              // Shares the initial event's width and description share.
              {.control = field(6), .left = 0, .top = 840, .width = kCodeWidth,
               .tooltip = "Codice dell'evento finale", .binding = kEventCode},
              {.control = label(2), .caption = "Codice Categoria", .left = 0, .top = 1100, .width = kCodeWidth},
              {.control = field(2), .left = 0, .top = 1340, .width = kCodeWidth},
              {.control = label(10), .caption = "Codice strada", .left = 0, .top = 1580, .width = kCodeWidth},
              {.control = field(3), .left = 0, .top = 1820, .width = kCodeWidth},
              {.control = label(11), .caption = "Intervallo Date", .left = kDates, .top = 120},
              {.control = field(12), .left = kDates, .top = 360, .tooltip = "Data iniziale"},
              {.control = field(13), .left = kDates, .top = 600, .tooltip = "Data finale"},
          },
      .tab_order = {field(0), field(6), field(2), field(3), field(12), field(13)},
  };
}

}  // namespace

MaskLayout invoice_layout() { return invoice(); }
MaskLayout credit_note_layout() { return credit_note(); }
MaskLayout events_summary_layout() { return events_summary(); }

}  // namespace tavrel::requests
