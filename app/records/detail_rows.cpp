// Detail-row editing (see detail_rows.h).
#include "app/records/detail_rows.h"

#include <algorithm>
#include <cctype>

#include "app/records/checked_statement.h"
#include "app/records/code_lookups.h"
#include "app/records/data_form.h"
#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

namespace {

// The grid's line width; the line stands 15 twips a line below the rows.
constexpr int kGridLineWidth = 1;
constexpr int kTwipsPerLine = 15;

// The cast to unsigned char is required: toupper is undefined for a negative char, which an
// accented letter can be.
std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Splits at the first mark only: "T.C= 15" at "=" gives " 15". Without the mark the result is
// empty, not the whole text.
std::string after_first(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

// The editors' row: just below the last row, or over the grid's bottom strip
// when the rows fill the grid.
int line_top(const forms::Grid& grid) {
  const int last = grid.row_height(grid.rows() - 1);
  return grid.bounds().top +
         std::min(grid.rows() * last + kTwipsPerLine * kGridLineWidth, grid.bounds().height - last);
}

void place(InputField& editor, int left, int top) {
  const forms::Rect& at = editor.bounds();
  editor.move({left, top, at.width, at.height});
}

// Indices into Fendrix2 of the columns that identify a row; -1 means none.
struct RowKeys {
  int first = -1;
  int second = -1;
};

// The first key is the last two digits; the second is stored one higher in the hundreds, so that
// no hundreds means no second key. 5 gives 5 and -1, 305 gives 5 and 2, 100 gives 0 and 0.
RowKeys row_keys(std::int16_t packed) {
  if (packed < 0) return {};
  return {packed % 100, packed >= 100 ? packed / 100 - 1 : -1};
}

}  // namespace

void EditGridRow(DataForm& form, int g, bool blank, bool show) {
  ModuleState& state = form.state();
  forms::Grid& grid = form.Grid1(g);
  const int first = first_editor(state, g);
  const int columns = state.GridColumnCount[std::size_t(g)];
  // A missing key column prevents filling only when the line is to be shown; a call that only
  // fills the editors reads the row regardless.
  const bool fill = !blank && !(show && state.DetailKeyColumns[std::size_t(g)] < 0);
  const int top = line_top(grid);
  int left = grid.bounds().left + kGridLineWidth;
  for (int c = 0; c < columns; ++c) {
    InputField& editor = form.Fendrix2(first + c);
    // Read-only again: a cleared form unlocked it for the new record.
    if (editor.perc_stat() == 10 || editor.perc_stat() == 11) {
      editor.set_perc_stat(editor.perc_stat() + perc_stat::kUnlockedForNewRecord);
    }
    // Also done when show is false: the editor is visible while it is filled and given the focus,
    // and is hidden again at the end of its turn.
    editor.set_visible(true);
    editor.bring_to_front();
    const bool mandatory = editor.obbligatorio();
    editor.set_obbligatorio(false);
    editor.set_valore(FormValue());
    editor.set_input("");
    editor.set_valdecod("");
    editor.set_obbligatorio(mandatory);
    place(editor, left, top);
    left += grid.col_width(c) + kGridLineWidth;
    if (fill) {
      // Only the column is moved. The row read is the grid's current one, which the caller must
      // have selected.
      grid.set_col(c);
      editor.set_input(brenvox::controls::field_text_to_dal(grid.text(), editor.tipo()));
      editor.set_focus();
    }
    // The form's own step sees the editor already placed and filled, and before it may be hidden.
    form.row_editor_ready(g, c, editor);
    if (!show) editor.set_visible(false);
  }
  // A call that only fills leaves the record of which grid is being edited untouched.
  if (!show) return;
  state.GridEditorsShown[std::size_t(g)] = true;
  // Filling moved the focus along to the last column, so it is brought back to the first.
  if (columns > 0) form.Fendrix2(first).set_focus();
  state.EditingGrid = std::int16_t(g);
}

void PlaceGridEditors(DataForm& form, int g) {
  const ModuleState& state = form.state();
  forms::Grid& grid = form.Grid1(g);
  const int first = first_editor(state, g);
  const int top = line_top(grid);
  int left = grid.bounds().left + kGridLineWidth;
  for (int c = 0; c < state.GridColumnCount[std::size_t(g)]; ++c) {
    InputField& editor = form.Fendrix2(first + c);
    if (!grid.col_is_visible(c)) {
      editor.set_visible(false);
      // Skipped before left advances, so a column out of view leaves no gap in the line.
      continue;
    }
    editor.bring_to_front();
    editor.set_visible(true);
    place(editor, left, top);
    left += grid.col_width(c) + kGridLineWidth;
  }
}

void HideGridEditors(DataForm& form, int g) {
  ModuleState& state = form.state();
  const int first = first_editor(state, g);
  for (int c = 0; c < state.GridColumnCount[std::size_t(g)]; ++c) form.Fendrix2(first + c).set_visible(false);
  // Cleared only when this grid is the one being edited, so hiding one line does not end the
  // editing of another grid.
  if (state.EditingGrid == g) state.EditingGrid = -1;
  state.GridEditorsShown[std::size_t(g)] = false;
}

DetailRowStatement build_detail_row_statement(const DataForm& form, int g, bool new_row) {
  const ModuleState& state = form.state();
  const std::string link = detail_link_text(form.Grid1(g).tag(), form.Fendrix1());
  // The detail table is whatever stands before the link's first point: "T.C= 15" gives T.
  const std::string table = link.substr(0, link.find('.'));
  const std::string matched_table = upper(table);
  AssignmentLists lists(new_row);
  // A new row must carry the link column to belong to its master record. No editor need show that
  // column, so its name and value are taken from the link: C and 15 from "T.C= 15".
  if (new_row) lists.add_column(after_first(link.substr(0, link.find('=')), '.'), after_first(link, '='));
  const RowKeys keys = row_keys(state.DetailKeyColumns[std::size_t(g)]);
  std::string key_condition;
  const int first = first_editor(state, g);
  for (int c = 0; c < state.GridColumnCount[std::size_t(g)]; ++c) {
    const int index = first + c;
    const InputField& editor = form.Fendrix2(index);
    const std::string& nome = editor.nome();
    if (nome.find('.') == std::string::npos || editor.ricerca().empty()) continue;
    // Columns of other tables can stand in the grid too, but the statement writes one table. Names
    // are compared in upper case; the statement keeps the link's spelling.
    if (matched_table.find(upper(nome.substr(0, nome.find('.')))) == std::string::npos) continue;
    const std::string condition = saved_condition(editor.ricerca());
    const bool blank = brenvox::controls::is_blank_value(editor.valore());
    lists.add(condition, blank);
    // A key column that is blank finds no row: it is no condition.
    if (!new_row && (index == keys.first || index == keys.second) && !blank &&
        condition.find('=') != std::string::npos) {
      if (!key_condition.empty()) key_condition += " and ";
      key_condition += condition;
    }
  }
  // Checked before the key, so an empty line is reported as empty even in a grid without key
  // columns.
  if (lists.filled() == 0) return {"", kEmptyRow};
  if (!new_row && key_condition.empty()) return {"", kNoRowKey};
  if (new_row) return {"Insert " + table + " (" + lists.columns() + ") Values (" + lists.values() + ");", ""};
  // The link stays in the condition beside the key, so a change reaches only rows of the current
  // master record.
  return {"Update " + table + " Set " + lists.assignments() + " where " + link + " and " + key_condition + ";", ""};
}

void SaveGridRow(DataForm& form, int g, bool new_row) {
  ModuleState& state = form.state();
  // Built before the question is asked, so the user never confirms a save that is then refused.
  const DetailRowStatement statement = build_detail_row_statement(form, g, new_row);
  if (!statement.refusal.empty()) {
    tell(form.app(), statement.refusal);
    return;
  }
  if (ask(form.app(), "Aggiorno " + form.Grid1(g).tooltip() + " ?", MsgButtons::ok_cancel) != MsgAnswer::ok) return;
  // A refused statement leaves the line shown as typed.
  if (!run_checked(*state.Corvinde1, statement.text)) return;
  const int first = first_editor(state, g);
  for (int c = 0; c < state.GridColumnCount[std::size_t(g)]; ++c) form.Fendrix2(first + c).set_visible(false);
  // Mode 1 even for a new detail row: the master record already exists, and DuplicateRecord
  // likewise uses 1 for the stored record and 2 for a new one.
  state.RecordMode = 1;
  SaveRecord(form, false, true);
}

}  // namespace tavrel::records
