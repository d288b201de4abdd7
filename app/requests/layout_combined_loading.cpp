// The easy loading of added bill items and events (18) on the open
// customer, run at once: two items with their VAT code, type and reference
// period, two events to add on a date, two to remove, and the legal-office
// flag to clear.
#include "app/requests/code_field_bindings.h"
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

namespace {

// Shared by fields 6 and 20, the codes of the first and second item, so both rows look up the same
// table.
constexpr FieldBinding kItemCode = three_digit_code("Codvo.CODICE", "Codvo.DESCRI");
// Shared by fields 8 and 27, the VAT codes of the two items.
constexpr FieldBinding kVatCode = three_digit_code("TABIVA.CODICE", "TABIVA.DESCRI");
// An added item's type: "M" is the only one.
constexpr FieldBinding kItemType{.tipo = field_type::kText,
                                 .lunghezza = 1,
                                 .range = "M",
                                 .default_text = "M",
                                 .perc_stat = 0,
                                 .input = "M"};

// Columns of the two item rows.
constexpr int kCodeWidth = 3860;
// The item code ends at 3860, leaving 140 before this column.
constexpr int kVat = 4000;
// The VAT fields are 2500 wide and end exactly here (4000 + 2500 = 6500), so widening them would
// cover the type.
constexpr int kType = 6500;
// The type fields end at 7500, which leaves 100 free before the period.
constexpr int kReferencePeriod = 7600;
// The period ends at 8400, again 100 short of this column. The year has no caption of its own: the
// 1700 wide "Periodo riferimento" label runs from 7600 to 9300 and covers both fields.
constexpr int kReferenceYear = 8500;
// Used for period and year alike. A change here also calls for a new year column and a new label
// width, since 1700 is 800 + 100 + 800. The year now ends at 9300, inside the mask's 10000.
constexpr int kReferenceWidth = 800;
// Tops of the fields of the two item rows.
constexpr int kFirstItem = 840;
// Lines follow each other at 240: captions at 600, first item at 840, second at 1080. The second
// row has no captions and relies on those above the first, so its fields must keep the same left
// positions.
constexpr int kSecondItem = 1080;

// The field numbers are what tie this layout to the Combinato call, which reads the entries by
// number and not by place. The first item is fields 6, 8 and 9 with reference period 30 and 31;
// the second is 20, 27 and 7 with 32 and 33. Events to add are 3 and 28, dated by 10, and events
// to remove are 2 and 29. Giving a field another number here without changing
// call_combined_loading would send its value as the wrong argument. Item code 12 with VAT code 4
// in the first row, for example, becomes arguments five and six. An added control also needs its
// place in tab_order, which now names each field shown and the check box.
MaskLayout combined_loading() {
  return {
      .caption = "Caricamento facilitato voci aggiunte in bolletta ed eventi",
      .width = 10000,
      .height = 4500,
      .shown =
          {
              {.control = label(0), .caption = "Periodo di inserimento voci", .left = 0, .top = 120, .width = 3255},
              {.control = field(0), .left = 0, .top = 360, .width = 3255,
               .tooltip = "Periodo in cui verranno inserite le voci"},
              {.control = label(1), .caption = "Anno", .left = 3240, .top = 120},
              {.control = field(1), .left = 3240, .top = 360, .tooltip = "Anno relativo al periodo"},
              {.control = label(5), .caption = "Codici voci da aggiungere", .left = 0, .top = 600,
               .width = kCodeWidth},
              {.control = field(6), .left = 0, .top = kFirstItem, .width = kCodeWidth,
               .tooltip = "Codice prima voce da aggiungere", .binding = kItemCode},
              {.control = label(8), .caption = "Codice Iva", .left = kVat, .top = 600},
              {.control = field(8), .left = kVat, .top = kFirstItem, .width = 2500,
               .tooltip = "Codice Iva prima voce da aggiungere", .binding = kVatCode},
              {.control = label(18), .caption = "Tipo voce", .left = kType, .top = 600},
              {.control = field(9), .left = kType, .top = kFirstItem, .width = 1000,
               .tooltip = "Tipo prima voce Aggiunta ", .binding = kItemType},
              {.control = label(4), .caption = "Periodo riferimento", .left = kReferencePeriod, .top = 600,
               .width = 1700},
              {.control = field(30), .left = kReferencePeriod, .top = kFirstItem, .width = kReferenceWidth,
               .tooltip = "Codice periodo di riferimento prima voce Aggiunta "},
              {.control = field(31), .left = kReferenceYear, .top = kFirstItem, .width = kReferenceWidth,
               .tooltip = "Anno di riferimento prima voce Aggiunta "},
              {.control = field(20), .left = 0, .top = kSecondItem, .width = kCodeWidth,
               .tooltip = "Codice seconda voce da aggiungere", .binding = kItemCode},
              {.control = field(27), .left = kVat, .top = kSecondItem, .width = 2500,
               .tooltip = "Codice Iva seconda voce da aggiungere", .binding = kVatCode},
              {.control = field(7), .left = kType, .top = kSecondItem, .width = 1000,
               .tooltip = "Tipo seconda voce Aggiunta ", .binding = kItemType},
              {.control = field(32), .left = kReferencePeriod, .top = kSecondItem, .width = kReferenceWidth,
               .tooltip = "Codice periodo di riferimento seconda voce Aggiunta "},
              {.control = field(33), .left = kReferenceYear, .top = kSecondItem, .width = kReferenceWidth,
               .tooltip = "Anno di riferimento seconda voce Aggiunta "},
              {.control = label(10), .caption = "Eventi da aggiungere", .left = 0, .top = 1440, .width = kCodeWidth},
              {.control = field(3), .left = 0, .top = 1680, .width = kCodeWidth,
               .tooltip = "Codice del primo evento da aggiungere", .binding = kEventCode},
              {.control = field(28), .left = 0, .top = 1920, .width = kCodeWidth,
               .tooltip = "Codice del secondo evento da aggiungere", .binding = kEventCode},
              // The date's caption stands on the first event's line, beside it.
              {.control = label(9), .caption = "In data", .left = 4000, .top = 1680, .width = 900},
              {.control = field(10), .left = 4800, .top = 1680, .tooltip = "Data degli eventi da aggiungere"},
              {.control = label(2), .caption = "Eventi da eliminare", .left = 0, .top = 2500, .width = kCodeWidth},
              {.control = field(2), .left = 0, .top = 2800, .width = kCodeWidth,
               .tooltip = "Codice del primo evento da eliminare", .binding = kEventCode},
              {.control = field(29), .left = 0, .top = 3040, .width = kCodeWidth,
               .tooltip = "Codice del secondo evento da eliminare", .binding = kEventCode},
              {.control = label(24), .left = 0, .top = 3600},
              {.control = kCheck1, .left = 3650, .top = 3500},
          },
      .tab_order = {field(0), field(1), field(6), field(8), field(9), field(30), field(31), field(20), field(27),
                    field(7), field(32), field(33), field(3), field(28), field(10), field(2), field(29), kCheck1},
  };
}

}  // namespace

// Gives the builder above a name other files can call, as the builder itself is local to this one.
// The layout is built anew and returned by value at each call.
MaskLayout combined_loading_layout() { return combined_loading(); }

}  // namespace tavrel::requests
