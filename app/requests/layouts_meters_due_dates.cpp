// The meters list (20) and the due-date change (13), queued.
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

// The meters list: the period field asks for the meter's producer, and the
// letters and payment fields of the design become the number of dials and
// the calibre, numbers without a list of admitted values.
MaskLayout meters_list() {
  constexpr FieldBinding kProducer{
      .lunghezza = 3, .codice = "FABBRICA.CODICE", .decodifica = "FABBRICA.DESCRI", .default_text = ""};
  constexpr FieldBinding kFourDigits{.tipo = field_type::kNumber, .lunghezza = 4, .range = ""};
  const BesideColumns meter{.label_left = 5750, .label_width = 1750, .field_left = 7480, .field_width = 500};
  return {
      .caption = "Richiesta al server del file tabulato misuratori",
      .width = 8450,
      .height = 3100,
      .shown = rows({
          period_and_year("Codice produttore", "Codice del produttore del misuratore",
                          "Anno di produzione del misuratore", kProducer),
          category_and_street(600),
          request_note(1560, kListNoteHelp),
          label_over_field(11, "Intervallo Date", 12, 4000, 640, {}, ""),
          {{.control = field(13), .left = 4000, .top = 1120, .tooltip = ""}},
          label_beside_field(meter, 6, "Numero sfere", 7, 120, "Numero delle sfere presenti nel misuratore",
                             kFourDigits),
          label_beside_field(meter, 4, "Calibro", 5, 400, "Calibro del misuratore", kFourDigits),
          label_beside_field(meter, 3, "Stato utente", 4, 700, kCustomerStateHelp),
          {{.control = kLabel2, .left = 50, .top = 2300, .width = 8250, .height = 200}},
      }),
      .tab_order = {field(0), field(1), field(2), field(3), field(6), field(12), field(13), field(7), field(5),
                    field(4)},
      .label2_mail_prefix = kMailedTo,
  };
}

// The due-date change: the period's lookup keeps proposing its letters and
// year; the right half asks for the range of due dates and the new one.
MaskLayout due_date_change() {
  return {
      .caption = "Modifica scadenze su fattura",
      .width = 8000,
      .height = 2800,
      .shown = rows({
          period_and_year("Periodo", "Periodo a cui verr\xE0 cambiata la scadenza", "Anno"),
          category_and_street(600),
          request_note(1560, kRunNoteHelp, {.input = "Modifica scadenza:"}),
          label_over_field(9, "Intervallo scadenze", 10, 4200, 120, {}, "Data scadenza da cui partire"),
          {{.control = field(11), .left = 4200, .top = 600, .tooltip = "Data scadenza a cui arrivare"}},
          label_over_field(11, "Nuova Scadenza", 12, 6000, 200, {}, "Nuova scadenza da assegnare"),
          document_criteria(1080),
      }),
      .tab_order = {field(0), field(1), field(2), field(3), field(10), field(11), field(12), field(7), field(5),
                    field(4), field(6)},
  };
}

}  // namespace

MaskLayout meters_list_layout() { return meters_list(); }
MaskLayout due_date_change_layout() { return due_date_change(); }

}  // namespace tavrel::requests
