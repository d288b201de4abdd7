// The customer (2) and readings (9) lists, the reading terminals' file (31) and the bulk billing (11), queued.
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

// The type of note the meter reader left and the customer state, each
// beside its label; the state's label is 2000 twips wide.
std::vector<ShownControl> reader_notes_and_state(int label_left, std::optional<int> notes_label_width,
                                                 int field_left) {
  const BesideColumns notes{.label_left = label_left, .label_width = notes_label_width, .field_left = field_left};
  const BesideColumns state{.label_left = label_left, .label_width = 2000, .field_left = field_left};
  return rows(
      {label_beside_field(notes, 6, "Tipo Note", 7, 600, "Indicare il Tipo note letturista - campo vuoto=tutte"),
       label_beside_field(state, 3, "Stato utente", 4, 1080, kCustomerStateHelp)});
}

// The customer list: category, street and note on the left, the reader's
// note type and the customer state on the right.
MaskLayout customer_list() {
  return {
      .caption = "Richiesta al server del tabulato anagrafica utenti",
      .width = 6500,
      .height = 3100,
      .shown = rows({
          category_and_street(600),
          request_note(1560, kListNoteHelp),
          reader_notes_and_state(4000, {}, 5500),
          {{.control = kLabel2, .left = 50, .top = 2300, .width = 6300, .height = 200}},
      }),
      .tab_order = {field(6), field(2), field(3), field(7), field(4)},
      .label2_mail_prefix = kMailedTo,
  };
}

// The readings list and the reading terminals' file share one face; their
// activation tells them apart by caption and note. The date fields have no
// help line.
MaskLayout readings_list() {
  return {
      .width = 8450,
      .height = 3100,
      .shown = rows({
          // Its field ends where the category's label begins.
          label_over_field(18, "N\xB0 giro", 20, 0, 120, kLeftColumnWidth),
          category_and_street(600),
          request_note(1560, kListNoteHelp),
          label_over_field(9, "Range Consumi", 10, 4000, 160, {}, ""),
          {{.control = field(11), .left = 4000, .top = 640, .tooltip = ""}},
          label_over_field(8, "Range Letture", 8, 4000, 1080, {}, ""),
          {{.control = field(9), .left = 4000, .top = 1560, .tooltip = ""}},
          reader_notes_and_state(5750, 2000, 7750),
          {{.control = kLabel2, .left = 50, .top = 2300, .width = 8250, .height = 200}},
      }),
      .tab_order = {field(20), field(2), field(3), field(10), field(11), field(8), field(9), field(7), field(4),
                    field(6)},
      .label2_mail_prefix = kMailedTo,
  };
}

// The bulk billing keeps the design's period and year row; it makes no
// field a tab stop.
MaskLayout bulk_billing() {
  return {
      .caption = "Elaborazione fatturazione massiva ",
      .width = 7800,
      .height = 4000,
      .shown = rows({
          {{.control = label(0)}, {.control = field(0)}, {.control = label(1)}, {.control = field(1)}},
          category_and_street(600),
          request_note(1560, kRunNoteHelp),
          label_over_field(8, "Ricalcolo dal", 8, 4200, 120, {},
                           "Indicare la data da cui partire per effettuare un eventuale conguaglio"),
          document_criteria(840),
          // Six lines of help, up to just below the note.
          {{.control = kLabel1, .left = 400, .top = 2150, .width = 6900, .height = 1400}},
      }),
      .label1_text =
          {
              "Lancia l'elaborazione massiva della fatturazione del periodo indicato con gli eventuali criteri "
              "impostati. Il campo <<Ricalcolo dal>> deve essere impostato SOLO SE E' NECESSARIO ",
              "effettuare il ricalcolo a conguaglio di periodi precedenti per effetto, ad esempio, di VARIAZIONI "
              "TARIFFARIE o DI CALCOLO. ",
              "In caso di dubbi, prima dell'utilizzo, contattare il servizio assistenza di Selvant. Nella generalit\xE0 "
              "dei casi \xE8 sufficiente indicare il codice periodo e l'anno.",
          },
  };
}

}  // namespace

MaskLayout customers_list_layout() { return customer_list(); }
// The reading terminals' file starts the same way.
MaskLayout readings_list_layout() { return readings_list(); }
MaskLayout bulk_billing_layout() { return bulk_billing(); }

}  // namespace tavrel::requests
