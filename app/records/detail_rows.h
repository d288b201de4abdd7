// Editing one detail row at a time: a grid's editor fields (its Fendrix2
// columns) stand in a line over the grid, empty for a new row or filled
// from the grid's current row; SaveGridRow writes the line as one DAL
// insert or update of the detail table, run at once, and reloads the master
// record, which refreshes the grids and puts the line away. The module state
// keeps which grid is being edited.
#pragma once

#include <string>

namespace tavrel::records {

class DataForm;

// Shows grid g's editor line (show) or only fills its editors. blank leaves
// them empty; a grid without key column is never filled for showing.
void EditGridRow(DataForm& form, int g, bool blank, bool show);
// Lays the shown line out again after a sideways scroll: the editors of the
// columns in view, packed from the grid's left edge; the others hidden.
void PlaceGridEditors(DataForm& form, int g);
void HideGridEditors(DataForm& form, int g);

// The statement of a detail-row save, or why there is none.
struct DetailRowStatement {
  std::string text;     // ends with ";" when there is one
  std::string refusal;  // the message that says why nothing is saved
};
DetailRowStatement build_detail_row_statement(const DataForm& form, int g, bool new_row);

// Saves grid g's editor line as a new row (new_row) or as a change of the
// grid's current row, after asking. A change needs a key column to find its
// row, and a row needs a value: without them nothing is saved and a message
// says so.
void SaveGridRow(DataForm& form, int g, bool new_row);

// The messages of a refused detail-row save.
inline constexpr const char* kNoRowKey = "Riga non salvata: la griglia non ha una colonna chiave che la identifichi";
inline constexpr const char* kEmptyRow = "Riga non salvata: nessun valore immesso";

}  // namespace tavrel::records
