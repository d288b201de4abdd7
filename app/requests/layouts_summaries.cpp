// The billed-amount (0), payments (1) and accrual (2) summaries, run at
// once: one face whose caption, kinds of the list and help text differ.
#include "app/requests/mask_layouts.h"
#include "platform/forms/list_box.h"

namespace tavrel::requests {

namespace {

using brenvox::forms::Alignment;

// Left column: its fields end at 3855, which leaves 345 twips before the middle column.
constexpr int kCodeWidth = 3855;
// Middle column: the list's caption is 3372 wide and ends at 7572, short of the dates at 7920.
constexpr int kMiddle = 4200;
// Equals kMiddle plus the 3100 width of the side captions, so each one-letter field starts where
// its caption ends. At 260 wide it ends at 7560, still left of the dates.
constexpr int kOneLetter = 7300;
constexpr int kDates = 7920;

// Shown when the accrual flag is false. Both help vectors are filled during static initialization,
// so don't ask for a layout from another file's static initializer.
const std::vector<std::string_view> kDateRangeHelp{
    "INTERVALLO DATE: In qualunque caso,lasciate in bianco non impongono limiti ---",
    " Se Tipo fatturato=STAMPATE o Tipo fatturato = INCASSATE l'intervallo date lavora sulla data emissione ---",
    " Se Tipo fatturato = DA INCASSARE l'intervallo date lavora sulla data scadenza",
};

// Twice as many entries as the date-range help, hence the taller panel and window. Some entries
// break off in mid-sentence: keep their order and trailing spaces.
const std::vector<std::string_view> kAccrualHelp{
    "Riepiloga il fatturato del periodo indicato assegnando ad ogni movimento bolletta il Codice Raggruppamento "
    "Contabile codificato sulla Voce di Bolletta in Archivio Voci. ",
    "La prima volta che viene lanciato per un periodo, soprattutto se esso contiene molte fatture, impiega anche "
    "alcune ore. Si consiglia pertanto, in questa ",
    "situazione,di lanciare il riepilogo a fine giornata di lavoro. Ottenere il riepilogo dello stesso periodo ogni "
    "volta successiva alla prima e' rapido come ",
    "di consueto. ",
    "INTERVALLO DATE: In qualunque caso,lasciate in bianco non impongono limiti ---",
    " Se Tipo fatturato=STAMPATE l'intervallo date lavora sulla data emissione",
};

// The municipality's code in the note field, with the category's
// description share.
constexpr FieldBinding kMunicipalityCode{.tipo = field_type::kText,
                                         .lunghezza = 6,
                                         .range = "",
                                         .picture = "#N = '#I'",
                                         .codice = "ANA__COM.COCODIC",
                                         .decodifica = "ANA__COM.CODESCR",
                                         .perc_stat = 80};

// The flag picks the window height, the panel height and the help text together: the panel ends at
// 2500 + 1250 = 3750 of 4500 for the accrual, at 2500 + 800 = 3300 of 4275 otherwise. It doesn't
// choose the caption or the kinds, so the caller must pass ones that match. The kinds are views
// that are moved into the layout, so their text has to outlive it, as string literals do.
MaskLayout summary(std::string_view caption, std::vector<std::string_view> kinds, bool accrual) {
  // The list has 1580 - 360 = 1220 twips, so six items fit only while an item is at most 203 high.
  // Label 5 and field 6, the note in the queued masks, ask for the municipality here, and Tab
  // visits that field straight after the year.
  return {
      .caption = caption,
      .height = accrual ? 4500 : 4275,
      .shown =
          {
              {.control = label(0), .caption = "Codice Periodo", .left = 0, .top = 120, .width = 3255},
              {.control = field(0), .left = 0, .top = 360, .width = 3255},
              {.control = label(1), .caption = "Anno", .left = 3240, .top = 120},
              {.control = field(1), .left = 3240, .top = 360},
              {.control = label(5), .caption = "Codice Comune", .left = 0, .top = 600, .width = kCodeWidth},
              {.control = field(6), .left = 0, .top = 840, .width = kCodeWidth, .tooltip = "Codice del comune",
               .binding = kMunicipalityCode},
              {.control = label(2), .caption = "Codice Categoria", .left = 0, .top = 1100, .width = kCodeWidth},
              {.control = field(2), .left = 0, .top = 1340, .width = kCodeWidth},
              {.control = label(10), .caption = "Codice strada", .left = 0, .top = 1580, .width = kCodeWidth},
              {.control = field(3), .left = 0, .top = 1820, .width = kCodeWidth},
              {.control = label(8), .caption = "Tipo fatturato", .left = kMiddle, .top = 120, .width = 3372},
              // Six whole items, so that the list ends above the side captions
              // below it.
              {.control = kList2, .left = kMiddle, .top = 360, .height = 6 * brenvox::forms::kListItemHeight},
              {.control = label(6), .caption = "Retrobarra documenti", .left = kMiddle, .top = 1580, .width = 3100,
               .tooltip = "Alfa documenti", .alignment = Alignment::left},
              {.control = field(7), .left = kOneLetter, .top = 1580, .width = 260},
              {.control = label(4), .caption = "Pagamento richiesto a mezzo", .left = kMiddle, .top = 1820,
               .width = 3100, .alignment = Alignment::left},
              {.control = field(5), .left = kOneLetter, .top = 1820, .width = 260, .tooltip = "P=Posta B=Banca",
               .binding = {.range = "P;B;"}},
              {.control = label(11), .caption = "Intervallo Date", .left = kDates, .top = 120},
              {.control = field(12), .left = kDates, .top = 360},
              {.control = field(13), .left = kDates, .top = 600},
              {.control = kLabel1, .left = 800, .top = 2500, .width = 8500, .height = accrual ? 1250 : 800},
          },
      .tab_order = {field(0), field(1), field(6), field(2), field(3), field(7), field(5), field(12), field(13),
                    kList2},
      .list2 = {std::move(kinds), {}},
      .label1_text = accrual ? kAccrualHelp : kDateRangeHelp,
  };
}

}  // namespace

// Five kinds, the longest of the three lists, leave one of the list's six lines free; a seventh
// kind would no longer fit in view.
MaskLayout billed_summary_layout() {
  return summary("Riepilogo fatturato", {"Tutte", "Stampate", "Da Stampare", "Incassate", "Da Incassare"},
                 /*accrual=*/false);
}

// Shares the billed summary's sizes and help text, as the flag is false for both.
MaskLayout payments_summary_layout() {
  return summary("Riepilogo incassi", {"Da Incassare", "Incassato", "Su data emissione"}, /*accrual=*/false);
}

// The only caller that passes true, and so the only one to get the longer help and the larger
// panel.
MaskLayout accrual_summary_layout() {
  return summary("Riepilogo fatturato per competenza", {"Tutte", "Stampate", "Da Stampare"}, /*accrual=*/true);
}

}  // namespace tavrel::requests
