// The arrears generation (14) and the direct-debit charges (15), queued.
#include "app/requests/mask_layouts.h"
#include "app/requests/queued_rows.h"

namespace tavrel::requests {

namespace {

// Sets only the mandatory flag and leaves every other member of the binding at its default. A
// field that also needs a lookup can't use it: the two code fields of the direct-debit mask spell
// out their own binding, flag included.
constexpr FieldBinding kMandatory{.obbligatorio = true};
// The left column's rows below the period are a little wider.
constexpr int kWideRow = 3860;

// The arrears go into a period's bills, optionally for one municipality,
// whose lookup also keeps its ISTAT code in the hidden field 21.
MaskLayout arrears_generation() {
  // Rows on this face are 480 twips apart, so the left column's 600 and 1080 line up with the
  // right column's. The numbers of a label and its field are independent: label 9 heads field 10
  // and label 11 heads field 12, and the tab order has to name the fields. Only the municipality
  // and the note go without the mandatory flag. The help text runs on from one entry to the next,
  // so keep the entries in order with their trailing spaces. A hex escape such as \xE0 swallows
  // any hex digit right after it; here a space ends it.
  return {
      .caption = "Elaborazione e generazione more",
      .width = 6000,
      .height = 4000,
      .shown = rows({
          period_and_year("Periodo di inserimento mora", "Periodo in cui verr\xE0 inserita la mora generata",
                          "Anno in cui verr\xE0 inserita la mora", kMandatory, kMandatory),
          label_over_field(17, "Comune ", 19, 0, 600, kWideRow, "Comune per il quale si deve generare la mora"),
          request_note(1080, kRunNoteHelp, {.input = "Generazione mora:"}),
          label_over_field(8, "Data iniziale", 8, 4000, 120, {},
                           "Data della fattura pi\xF9 vecchia per cui deve essere calcolata la mora", kMandatory),
          label_over_field(9, "Limite cliente", 10, 4000, 600, {},
                           "Data finale utente minima per cui verr\xE0 calcolata la mora", kMandatory),
          label_over_field(11, "Data calcolo", 12, 4000, 1080, {}, "Data in cui viene effettuato il calcolo",
                           kMandatory),
          {{.control = kLabel1, .left = 150, .top = 1800, .width = 5600, .height = 1500}},
      }),
      .tab_order = {field(0), field(1), field(19), field(8), field(10), field(12), field(6)},
      .label1_text =
          {
              "Lancia l'elaborazione massiva degli interessi di mora. Gli interessi calcolati vengono inseriti tra "
              "le voci aggiunte in fattura ",
              "del periodo indicato. Ovviamente il periodo indicato non deve essere gi\xE0 stato oggetto di "
              "elaborazione. ",
              "       Data iniziale= Data entro la quale rientrano le date inizio utenza.                Limite "
              "cliente=Data di fine utenza in cui rientrano le schede chiuse nel periodo indicato ",
              "e per le quali quindi risula inutile generare la mora.",
          },
  };
}

// The direct-debit charge: the category and street fields ask for the
// charged bill item and its VAT code instead.
MaskLayout direct_debit_charges() {
  // Label 10 heads field 3 here, so recaptioning one without rebinding the other would mislabel
  // the VAT code. The note is laid out by hand, label at 1560 and field at 1790, where the row
  // helper would put the field at 1800. Unlike in the arrears mask, Tab reaches the note before
  // the customer limit. The help panel runs from 2200 to 3400, inside the window's 4000. All the
  // fields but the note are mandatory.
  return {
      .caption = "Elaborazione e generazione addebito costo RID",
      .width = 6000,
      .height = 4000,
      .shown = rows({
          period_and_year("Periodo di inserimento costo RID", "Periodo in cui verr\xE0 inserito il costo Rid",
                          "Anno in cui verr\xE0 inserito il costo Rid", kMandatory, kMandatory),
          label_over_field(2, "Voce Costo Rid", 2, 0, 600, kWideRow, "Codice voce Costo RID",
                           {.codice = "CODVO.CODICE", .decodifica = "CODVO.DESCRI", .obbligatorio = true}),
          label_over_field(10, "Iva Costo Rid", 3, 0, 1080, kWideRow, "Codice Iva Costo RID",
                           {.codice = "TABIVA.CODICE", .decodifica = "TABIVA.DESCRI", .obbligatorio = true}),
          {{.control = label(5), .caption = "Nota alla richiesta", .left = 0, .top = 1560, .width = kLeftColumnWidth},
           // The note stands ten twips higher than a row's field.
           {.control = field(6),
            .left = 0,
            .top = 1790,
            .width = kLeftColumnWidth,
            .tooltip = kRunNoteHelp,
            .binding = {.input = "Addebito costo RID"}}},
          label_over_field(9, "Limite cliente", 10, 4000, 600, {},
                           "Data finale cliente minima per cui verr\xE0 inserito il costo Rid", kMandatory),
          {{.control = kLabel1, .left = 150, .top = 2200, .width = 5600, .height = 1200}},
      }),
      .tab_order = {field(0), field(1), field(2), field(3), field(6), field(10)},
      .label1_text =
          {
              "Lancia l'elaborazione massiva degli addebiti costo RID. La voce di addebito viene inserita tra le "
              "voci aggiunte in fattura ",
              "del periodo indicato. Ovviamente il periodo indicato non deve essere gi\xE0 stato oggetto di "
              "elaborazione.",
          },
  };
}

}  // namespace

// The builders have internal linkage, so other source files get these faces through the two
// functions here. Each call builds a fresh layout and returns it by value.
MaskLayout arrears_generation_layout() { return arrears_generation(); }
MaskLayout direct_debit_charges_layout() { return direct_debit_charges(); }

}  // namespace tavrel::requests
