// Rows that several queued jobs lay out alike: a label with its field 240
// twips below it or beside it, the period with its year, the category,
// street and note rows of the left column, and the block of one-letter
// criteria. A layout joins its rows with `rows`.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

// The width of a row of the left column.
inline constexpr int kLeftColumnWidth = 3855;

// The parts' controls one after the other, as one layout's list.
inline std::vector<ShownControl> rows(std::initializer_list<std::vector<ShownControl>> parts) {
  std::vector<ShownControl> joined;
  for (const std::vector<ShownControl>& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// A label and its field below it; an unset width keeps the design's.
inline std::vector<ShownControl> label_over_field(int label_index, std::string_view caption, int field_index,
                                                  int left, int top, std::optional<int> width = {},
                                                  std::optional<std::string_view> tooltip = {},
                                                  FieldBinding binding = {}) {
  ShownControl named{.control = label(label_index), .caption = caption, .left = left, .top = top, .width = width};
  ShownControl entry{.control = field(field_index),
                     .left = left,
                     .top = top + 240,
                     .width = width,
                     .tooltip = tooltip,
                     .binding = binding};
  return {named, entry};
}

// The period at the top left and its year beside it, as the design places
// them, with the job's captions and help lines.
inline std::vector<ShownControl> period_and_year(std::string_view caption, std::string_view tooltip,
                                                 std::string_view year_tooltip, FieldBinding period = {},
                                                 FieldBinding year = {}) {
  return rows({label_over_field(0, caption, 0, 0, 120, 3255, tooltip, period),
               label_over_field(1, "Anno", 1, 3240, 120, {}, year_tooltip, year)});
}

// The rows of the category and the street, from `top` down.
inline std::vector<ShownControl> category_and_street(int top) {
  return rows({label_over_field(2, "Codice Categoria", 2, 0, top, kLeftColumnWidth),
               label_over_field(10, "Codice strada", 3, 0, top + 480, kLeftColumnWidth)});
}

inline constexpr std::string_view kListNoteHelp = "Inserire nota esplicativa della richiesta tabulato";
inline constexpr std::string_view kRunNoteHelp = "Inserire nota esplicativa della richiesta di elaborazione";

// The request's note, with the help line that asks to explain it.
inline std::vector<ShownControl> request_note(int top, std::string_view tooltip, FieldBinding binding = {}) {
  return label_over_field(5, "Nota alla richiesta", 6, 0, top, kLeftColumnWidth, tooltip, binding);
}

// The note's label and field placed on their own, where a layout does not
// stand them 240 twips apart.
inline ShownControl request_note_label(int left, int top) {
  return {.control = label(5), .caption = "Nota alla richiesta", .left = left, .top = top, .width = kLeftColumnWidth};
}

inline ShownControl request_note_field(int left, int top) {
  return {.control = field(6), .left = left, .top = top, .width = kLeftColumnWidth, .tooltip = kRunNoteHelp};
}

// The banner of the files sent by mail, before the operator's address.
inline constexpr std::string_view kMailedTo = "Il file verr\xE0 inviato a:  ";


// Where labels stand in a column and where their fields stand beside
// them; an unset width keeps the design's.
struct BesideColumns {
  int label_left = 0;
  std::optional<int> label_width{};
  int field_left = 0;
  std::optional<int> field_width{};
};

// A label and its field beside it, on one row.
inline std::vector<ShownControl> label_beside_field(const BesideColumns& columns, int label_index,
                                                    std::string_view caption, int field_index, int top,
                                                    std::optional<std::string_view> tooltip = {},
                                                    FieldBinding binding = {}) {
  ShownControl named{
      .control = label(label_index), .caption = caption, .left = columns.label_left, .top = top,
      .width = columns.label_width};
  ShownControl entry{.control = field(field_index),
                     .left = columns.field_left,
                     .top = top,
                     .width = columns.field_width,
                     .tooltip = tooltip,
                     .binding = binding};
  return {named, entry};
}

inline constexpr std::string_view kCustomerStateHelp =
    "Campo vuoto o F=In fatturazione D=Disdetti R=Rimossi S=Sospesi A=Attesa allaccio";

// The document's letters, the payment channel and the customer state: one
// letter each, beside left-aligned labels, in rows 240 twips apart.
inline std::vector<ShownControl> document_criteria(int top) {
  const BesideColumns columns{.label_left = 4200, .label_width = 3100, .field_left = 7300, .field_width = 260};
  std::vector<ShownControl> block =
      rows({label_beside_field(columns, 6, "Parte alfabetica numero documento", 7, top),
            label_beside_field(columns, 4, "Pagamento richiesto a mezzo", 5, top + 240, "P=Posta B=Banca",
                               {.range = "P;B;"}),
            label_beside_field(columns, 3, "Stato Cliente", 4, top + 480,
                               "Vuoto=Secondo stato su scheda D=Disdetti F=In fatturazione R=Rimossi S=Sospesi",
                               {.range = "F;D;R;S;A;"})});
  block[0].tooltip = "Alfa documenti";
  for (ShownControl& shown : block)
    if (shown.control.name == "Codice") shown.alignment = brenvox::forms::Alignment::left;
  return block;
}

}  // namespace tavrel::requests
