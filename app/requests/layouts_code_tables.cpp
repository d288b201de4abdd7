// The code-table lists (1, 5, 6), the period deletion (12) and the reading-round renumbering (16), queued.
#include "app/requests/designed_face.h"
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

// A code table's list carries only the note.
MaskLayout code_table_list(std::string_view caption) {
  return {.caption = caption,
          .width = 6000,
          .height = 1500,
          .shown = {request_note_label(100, 120), request_note_field(100, 360)}};
}

MaskLayout round_renumbering() {
  return {.caption = "Rinumerazione progressivo nel Giro letture",
          .width = 6500,
          .height = 2500,
          .shown = {{.control = label(0), .caption = "Codice Giro", .left = 0, .top = 120, .width = kLeftColumnWidth},
                    // The period field becomes the reading round's code;
                    // its designed Default stays but finds no column to copy.
                    {.control = field(0),
                     .left = 0,
                     .top = 360,
                     .width = kLeftColumnWidth,
                     .tooltip = "Codice giro che deve essere rinumerato",
                     .binding = {.tipo = field_type::kNumber,
                                 .lunghezza = 6,
                                 .range = "",
                                 .picture = "#N = #I",
                                 .codice = "Giri.CODICE",
                                 .decodifica = "Giri.DESCRI",
                                 .perc_stat = 80}},
                    request_note_label(0, 840),
                    request_note_field(0, 1080)},
          .tab_order = {field(0), field(6)}};
}

}  // namespace

MaskLayout streets_list_layout() { return code_table_list("Richiesta al server del file tabulato strade"); }

MaskLayout bill_items_list_layout() {
  return code_table_list("Richiesta al server del file tabulato voci bolletta");
}

MaskLayout vat_codes_list_layout() { return code_table_list("Richiesta al server del file tabulato voci IVA"); }

// The period deletion keeps the designed face, without tab stops.
MaskLayout period_deletion_layout() { return {.shown = designed_face()}; }

MaskLayout round_renumbering_layout() { return round_renumbering(); }

}  // namespace tavrel::requests
