// Filling the detail grids (see detail_grids.h).
#include "app/records/detail_grids.h"

#include <array>

#include "app/records/code_lookups.h"
#include "app/records/data_form.h"
#include "app/records/field_values.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

namespace {

// The aggregates cover columns 0 to 20.
constexpr std::size_t kMaxColumns = 21;
constexpr const char* kTotalsCaption = "Totali";

double number_or_zero(const FormValue& value) { return brenvox::controls::to_number(value).value_or(0.0); }

bool is_trimmed_empty(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The target index of a copy list's first pair ("3,2|" gives 3); -1 without a pair.
int first_copy_target(std::string_view pairs) {
  // A leading minus is skipped, so "-3,2|" gives 3 just as "3,2|" does.
  if (pairs.starts_with('-')) pairs.remove_prefix(1);
  if (pairs.find('|') == std::string_view::npos) return -1;
  return int(brenvox::controls::leading_number(pairs.substr(0, pairs.find(','))));
}

// The mandatory mark is lowered while the field is emptied and then put back, so the field is
// never both mandatory and being blanked.
void empty_value_and_input(InputField& field) {
  const bool mandatory = field.obbligatorio();
  field.set_obbligatorio(false);
  field.set_valore(FormValue());
  field.set_input("");
  field.set_obbligatorio(mandatory);
}

// What the steps of one grid's fill pass to each other. LoadDetailGrids makes a new one for each
// grid, so sums and flags never carry over from the grid before.
struct GridFill {
  DataForm& form;
  forms::Grid& grid;
  std::vector<InputField*> editors;
  // Index in the form's Fendrix2 of editors[0]; copy targets count over the whole form and need it
  // to become grid columns.
  int first = 0;
  bool alert = false;
  // Indexed by grid column, not by result column; the two differ once an unbound editor stands
  // among the bound ones.
  std::array<double, kMaxColumns> aggregates{};
  bool totals_due = false;
  bool has_lookup = false;
};

// Row 0 is the title and row 1 is the empty row empty_detail_grid left, so a row is added only
// from the second result row on.
void write_values(GridFill& fill, brenvox::corvinde::QueryControl& control) {
  const std::int32_t rows = control.Righe;
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (r > 1) fill.grid.add_item("");
    fill.grid.set_row(r);
    // Counts result columns, which exist for bound editors only. With three editors and the middle
    // one unbound, result columns 1 and 2 land in grid columns 0 and 2. This holds because
    // detail_select skips the same editors in the same order.
    std::int32_t column = 0;
    for (std::size_t k = 0; k < fill.editors.size(); ++k) {
      InputField& editor = *fill.editors[k];
      if (!editor.codice().empty()) fill.has_lookup = true;
      FormValue value;
      if (bound_to_column(editor)) {
        value = control.Dati(r, ++column);
        editor.set_valore(field_value(value));
      }
      const std::string& tag = editor.tag();
      if (k < kMaxColumns && tag.starts_with('+')) {
        fill.totals_due = true;
        // A "+" column is a running sum: 10, 5 and 2 give 17.
        fill.aggregates[k] += number_or_zero(value);
      } else if (k < kMaxColumns && tag.starts_with('=') && !value.is_null() && number_or_zero(value) > 0) {
        fill.totals_due = true;
        // A "=" column keeps its last value above zero: 10, 12, 0 and Null give 12.
        fill.aggregates[k] = number_or_zero(value);
      }
      if (fill.alert && editor.text().starts_with('$')) fill.form.add_alarm_line(editor.text());
      fill.grid.set_col(int(k));
      fill.grid.set_text(editor.text());
    }
  }
}

// Each coded cell shows its code and description; a column's first copy
// pair fills its target cell when that cell is empty.
void decode_lookups(GridFill& fill, std::int32_t rows) {
  // Runs after write_values, since the codes are read back from the cells. A copy pair's target is
  // an index over the editors of all grids, hence the whole list here.
  const std::vector<InputField*>& all = fill.form.Fendrix2();
  const int width = int(fill.editors.size());
  for (std::int32_t r = 1; r <= rows; ++r) {
    fill.grid.set_row(r);
    for (int k = 0; k < width; ++k) {
      InputField& editor = *fill.editors[std::size_t(k)];
      if (editor.codice().find('.') == std::string::npos) continue;
      fill.grid.set_col(k);
      std::string code = fill.grid.text();
      // By now the editor holds a value of the last row written or decoded, so this row's code is
      // parsed back from its formatted cell.
      editor.set_valore(FormValue::real(brenvox::controls::parse_italian_number(code)));
      const int target = first_copy_target(editor.default_text());
      // With first 5 and four columns, target 7 is column 2. Target 3 would be column -2: it
      // belongs to an earlier grid, and the pair is not shown here.
      const int target_column = target - fill.first;
      const bool shows_target = target >= 0 && std::size_t(target) < all.size() && target_column >= 0 &&
                                target_column < width;
      if (shows_target && is_trimmed_empty(fill.grid.cell(r, target_column))) {
        // Emptied before the decode, so that a text copied into the cell below cannot be one left
        // from another row.
        empty_value_and_input(*all[std::size_t(target)]);
      }
      DecodeField(editor, fill.form);
      fill.grid.set_col(k);
      fill.grid.set_text(editor.text() + " " + editor.valdecod());
      if (!shows_target) continue;
      InputField& copied = *all[std::size_t(target)];
      fill.grid.set_col(target_column);
      // A cell that got its own value from the select keeps it; the copy only fills a gap.
      if (is_trimmed_empty(fill.grid.text())) fill.grid.set_text(copied.text());
      empty_value_and_input(copied);
    }
  }
}

// Called only when a "+" or a usable "=" value was met, so a grid without rows gets no totals row.
// Each aggregate goes through its column's editor to be formatted like the cells above it.
void add_totals(GridFill& fill) {
  fill.grid.add_item("");
  const int last = fill.grid.rows() - 1;
  fill.grid.set_row(last);
  fill.grid.set_cell(last, 0, kTotalsCaption);
  for (std::size_t k = 0; k < fill.editors.size() && k < kMaxColumns; ++k) {
    // A zero aggregate leaves its cell blank, also when it comes from a sum such as 5 and -5.
    if (fill.aggregates[k] == 0) continue;
    InputField& editor = *fill.editors[k];
    editor.set_valore(FormValue::real(fill.aggregates[k]));
    fill.grid.set_cell(last, int(k), editor.text());
  }
}

}  // namespace

void empty_detail_grid(forms::Grid& grid, int columns) {
  // From the bottom up, because removing a row shifts the numbers of those below it.
  for (int row = grid.rows() - 1; row >= 2; --row) grid.remove_item(row);
  grid.set_row(1);
  for (int x = 0; x < columns; ++x) {
    grid.set_col(x);
    grid.set_text("");
  }
}

// The grids' editors lie one after another in Fendrix2, so column counts of 4, 3 and 5 start grid
// 2 at 7.
int first_editor(const ModuleState& state, int g) {
  int first = 0;
  for (int j = 0; j < g && j < kMaxGrids; ++j) first += state.GridColumnCount[std::size_t(j)];
  return first;
}

std::string detail_link_text(std::string_view tag, const std::vector<InputField*>& masters) {
  std::string link;
  for (std::size_t at = tag.find('#'); at != std::string_view::npos; at = tag.find('#')) {
    link.append(tag.substr(0, at));
    const std::string_view digits = tag.substr(at + 1, 2);
    const auto index = std::size_t(brenvox::controls::leading_number(digits));
    // An index past the master list counts as an empty Input instead of reading beyond the vector.
    const std::string input = index < masters.size() ? masters[index]->input() : "";
    link += " " + (brenvox::controls::dal_number_literal(input) ? input : brenvox::controls::quoted_text_literal(input)) +
            " ";
    // The marker takes three characters, "#" and two more; the minimum covers a tag that ends
    // sooner, as in "#5".
    tag.remove_prefix(std::min(tag.size(), at + 3));
  }
  return link.append(tag);
}

std::string detail_select(std::string_view link_tag, const std::vector<InputField*>& editors,
                          const std::vector<InputField*>& masters) {
  // The added " And" also supplies the second marker character when the tag ends in a one-digit
  // index. "T.C=#0" becomes "T.C=#0 And", and with Input 15 the link reads "T.C= 15 And".
  std::string link = detail_link_text(std::string(link_tag) + " And", masters);
  std::string columns, tables, sort;
  for (const InputField* editor : editors) {
    if (!bound_to_column(*editor)) continue;
    const std::string& nome = editor->nome();
    columns += nome + ",";
    const std::string table = nome.substr(0, nome.find('.'));
    // A table is listed once however many of its columns are selected: A.X, A.Y and B.Z give
    // "A,B".
    if (tables.find(table) == std::string::npos) tables += table + ",";
    const std::string& order = editor->ordinamento();
    // "C" sorts ascending, any other non-blank mark descending; the sort priority is the order of
    // the editors.
    if (!is_trimmed_empty(order)) sort += nome + (order == "C" ? " asc," : " desc,");
  }
  if (!columns.empty()) columns.pop_back();
  if (!tables.empty()) tables.pop_back();
  // Takes the four characters of " And" off again. An empty tag is left empty by this, and the
  // select then has no where clause.
  if (!link.empty()) link.resize(link.size() - 4);
  if (!sort.empty()) sort.pop_back();
  std::string select = "Select all " + columns + " from " + tables;
  if (!link.empty()) select += " where " + link;
  if (!sort.empty()) select += " order by " + sort;
  return select + " for extract;";
}

void LoadDetailGrids(DataForm& form, bool current_result, bool alert) {
  ModuleState& state = form.state();
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  // Stays off for the whole fill and comes back on after the last grid. The loop leaves a refused
  // grid with continue, not return, so that the closing lines still run.
  state.DetailLookupsOn = false;
  for (int j = 0; j < state.GridCount && j < kMaxGrids; ++j) {
    const int first = first_editor(state, j);
    const int columns = state.GridColumnCount[std::size_t(j)];
    GridFill fill{form, form.Grid1(j), {}, first, alert};
    // A search may load a record over one already shown.
    empty_detail_grid(fill.grid, columns);
    for (int k = first; k < first + columns; ++k) fill.editors.push_back(&form.Fendrix2(k));
    if (!current_result) {
      control.Tipo = 1;
      control.TestoDal = detail_select(fill.grid.tag(), fill.editors, form.Fendrix1());
      // A refused select leaves no rows of its own to write.
      if (control.Send() != 0) continue;
      control.ExecR();
    }
    write_values(fill, control);
    // The order matters: lookups need the codes already in the cells, and the totals row is
    // appended last, below the rows they decode.
    if (fill.has_lookup) decode_lookups(fill, control.Righe);
    if (fill.totals_due) add_totals(fill);
    // The editors only formatted the cells: a value left in one would join
    // its column to the next search of the form as a condition.
    for (InputField* editor : fill.editors) {
      editor->set_valore(brenvox::controls::FormValue());
      editor->set_input("");
    }
  }
  control.Tipo = 0;
  state.DetailLookupsOn = true;
}

}  // namespace tavrel::records
