// The formal notice letters (17), run at once: which customers are
// notified (events, category, least amount and bills, dates, one customer),
// what they are charged, the protocol of the letter, with or without
// default interest, printed or written to a file.
#include "app/requests/code_field_bindings.h"
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

namespace {

// Columns and the tops of the rows' labels and fields; the designed
// widths of the fields in column B would run into columns C and D.
constexpr int kColumnA = 150;
// Column A's widest fields end at 4005 (150 + 3855), so 195 stay free before this column.
constexpr int kColumnB = 4200;
// Holds only the least date, on the first row. The customer field, 5100 wide from column B, passes
// under it on the second row and ends at 9300.
constexpr int kColumnC = 6000;
// Also sets the width of field 18, computed as 7700 - 4200 - 100 = 3400, so that it ends 100
// before this column and follows it when moved.
constexpr int kColumnD = 7700;
// Used on the fourth row only. Field 16 is sized from it (7100 - 4200 - 100 = 2800), and field 17
// has the 600 from here to column D.
constexpr int kChargeYear = 7100;
// Both lists are 1400 wide and end at 4000, which leaves 200 before column B.
constexpr int kLists = 2600;
// A label stands 240 above its field, and the second event's field 240 below the first.
constexpr int kRow1Label = 120, kRow1 = 360, kRow1b = 600;
// The label's top is one more step of 240 after the second event's field.
constexpr int kRow2Label = 840, kRow2 = 1080;
// This label top also places List2, which is 540 high and ends at 2040. List1 starts at a literal
// 2050 and ends at 2590, just above the note at 2600, so moving this row means moving those two by
// hand.
constexpr int kRow3Label = 1500, kRow3 = 1740;
// Only columns B and beyond use this row, because the lists fill the space to their left.
constexpr int kRow4Label = 1980, kRow4 = 2220;
// Shared by the two event codes, the category field and their labels.
constexpr int kNoticeCodeWidth = 3855;

// The least total of a customer's bills, an amount in the note field.
constexpr FieldBinding kLeastAmount{.tipo = field_type::kNumber,
                                    .lunghezza = 12,
                                    .decimali = 2,
                                    .range = "",
                                    .picture = "#N = #I",
                                    .codice = "",
                                    .decodifica = "",
                                    .perc_stat = 0,
                                    .input = "0.0"};
// One customer, by position code, valid on the request date.
constexpr FieldBinding kCustomer{.tipo = field_type::kNumber,
                                 .lunghezza = 11,
                                 .codice = "ANA__UTE.UTPOSIZ,ANA__UTE.UTDATIN,ANA__UTE.UTDATFI",
                                 .decodifica = "ANA__UTE.UTUTENT",
                                 .perc_stat = 80};

// Field numbers and list order are read elsewhere, so they must change together with their
// readers. Both notice calls take fields 3, 2, 1, 6, 10 and 12; the printing takes 0, 27 and 14 to
// 18 besides. A least amount left at "0.0" sets no condition, since the filter turns 0 into an
// empty argument. Field 12 may stay empty because the run fills it from the obligatory field 10.
// Ticking "Con Mora" sends $true to ExtDiff, so swapping the entries of List2 would reverse the
// interest choice, and swapping those of List1 the PDF one.
MaskLayout notices() {
  return {
      .caption = "Generazione lettere di diffida e messa in mora",
      .width = 9600,
      .height = 4100,
      .shown =
          {
              {.control = label(0), .caption = "Codice Eventi", .left = kColumnA, .top = kRow1Label,
               .width = kNoticeCodeWidth},
              {.control = field(0), .left = kColumnA, .top = kRow1, .width = kNoticeCodeWidth,
               .tooltip = "Codice primo evento da generare", .binding = kEventCode},
              {.control = field(27), .left = kColumnA, .top = kRow1b, .width = kNoticeCodeWidth,
               .tooltip = "Codice secondo evento da generare", .binding = kEventCode},
              {.control = label(2), .left = kColumnA, .top = kRow2Label, .width = kNoticeCodeWidth},
              {.control = field(2), .left = kColumnA, .top = kRow2, .width = kNoticeCodeWidth},
              {.control = label(5), .caption = "Importo minimo", .left = kColumnA, .top = kRow3Label, .width = 1500},
              {.control = field(6), .left = kColumnA, .top = kRow3, .width = 1500,
               .tooltip = "Importo bollette complessivo minimo per generare diffida", .binding = kLeastAmount},
              {.control = label(1), .caption = "N.boll.", .left = 1800, .top = kRow3Label},
              {.control = field(1), .left = 1800, .top = kRow3, .tooltip = "Numero bollette minimo per generare diffida",
               .binding = {.tipo = field_type::kNumber, .lunghezza = 6, .range = "", .identifier = false}},
              {.control = label(9), .caption = "Data Richiesta", .left = kColumnB, .top = kRow1Label},
              {.control = field(10), .left = kColumnB, .top = kRow1,
               .tooltip = "L'utente deve avere un debito precedente alla Data Minima",
               .binding = {.obbligatorio = true}},
              {.control = label(11), .caption = "Data Minima", .left = kColumnC, .top = kRow1Label},
              {.control = field(12), .left = kColumnC, .top = kRow1, .binding = {.obbligatorio = false}},
              {.control = label(10), .caption = "Cliente da diffidare", .left = kColumnB, .top = kRow2Label,
               .width = 5100},
              {.control = field(3), .left = kColumnB, .top = kRow2, .width = 5100, .binding = kCustomer},
              {.control = label(14), .left = kColumnB, .top = kRow3Label},
              {.control = field(18), .left = kColumnB, .top = kRow3, .width = kColumnD - kColumnB - 100},
              {.control = label(16), .left = kColumnB, .top = kRow4Label},
              {.control = field(16), .left = kColumnB, .top = kRow4, .width = kChargeYear - kColumnB - 100},
              {.control = label(15), .left = kChargeYear, .top = kRow4Label},
              {.control = field(17), .left = kChargeYear, .top = kRow4},
              {.control = label(12), .left = kColumnD, .top = kRow3Label},
              {.control = field(14), .left = kColumnD, .top = kRow3},
              {.control = label(13), .left = kColumnD, .top = kRow4Label},
              {.control = field(15), .left = kColumnD, .top = kRow4},
              {.control = kList2, .left = kLists, .top = kRow3Label, .width = 1400, .height = 540},
              {.control = kList1, .left = kLists, .top = 2050, .width = 1400, .height = 540},
              {.control = kLabel1, .left = kColumnA, .top = 2600, .width = 9200, .height = 900},
          },
      .tab_order = {field(0), field(27), field(2), field(6), field(1), field(10), field(12), field(3), field(18),
                    field(16), field(17), field(14), field(15), kList1, kList2},
      // The run reads only whether the first entry of each list is ticked.
      .list1 = {{"PDF", "FILE"}, {0}},
      .list2 = {{"Con Mora", "Senza Mora"}, {0}},
      .label1_text = {"La diffida viene considerata eseguita e quindi vengono generati gli eventi evalorizzato il "
                      "campo - Stato Ufficio Legale - con la lettera E (=Escluso diffida) ",
                      " solo se il campo primo evento da generare \xE8 valorizzato. "},
  };
}

}  // namespace

// The only function here visible to other files; each call returns a newly built layout by value.
MaskLayout formal_notices_layout() { return notices(); }

}  // namespace tavrel::requests
