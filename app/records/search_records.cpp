// SearchRecords and BuildSelectionClauses (see search_records.h).
#include "app/records/search_records.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/records/checked_statement.h"
#include "app/records/data_form.h"
#include "app/records/load_record.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/selection_list.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

namespace {

constexpr int kMaxColumns = ResultRows::kLastColumn;  // result columns stored and shown
// show_pick_list reads at most kMaxColumns titles, so dropping titles beyond this cap never leaves
// it short.
constexpr int kMaxTitles = kMaxColumns + 1;

// The blank after the hex escape ends it; a digit or a letter from A to F in that place would be
// read as part of the character code.
constexpr const char* kNoCondition = "Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA";
constexpr const char* kNothingFound = "Nessun elemento trovato per la selezione richiesta";

// A name without a "." is returned whole, because substr then takes everything.
std::string table_of(const InputField& field) { return field.nome().substr(0, field.nome().find('.')); }

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Any sort letter but "C" sorts descending; only a field whose sort text is blank stays out of the
// order clause.
bool sorted(const InputField& field) { return !trimmed(field.ordinamento()).empty(); }
bool ascending(const InputField& field) { return trimmed(field.ordinamento()) == "C"; }
std::string order_item(const InputField& field) { return field.nome() + (ascending(field) ? " asc," : " desc,"); }

// A field takes part with its condition when it has one and a value.
bool has_condition(const InputField& field) {
  return !field.ricerca().empty() && !brenvox::controls::is_blank_value(field.valore());
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// accented letters can have where char is signed.
bool contains_ignoring_case(const std::string& text, const std::string& part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         }) != text.end();
}

// The count is held to the text's size, so an empty list stays empty; without that the unsigned
// subtraction would wrap and erase would throw.
void cut_last(std::string& text, std::size_t count) { text.erase(text.size() - std::min(count, text.size())); }

// A detail grid's link with each field marker ("#" and a two-character
// Fendrix1 index) replaced by that field's column between blanks. Only the
// link's own markers count: a "#" typed into a search value stays as typed.
std::string link_with_master_columns(const std::string& link, const DataForm& form) {
  std::string text;
  for (std::size_t at = 0; at < link.size(); ++at) {
    if (link[at] != '#') {
      text += link[at];
      continue;
    }
    // With field 0 named ANA__UTE.UTCATEG, the link "mov__let.ltposiz=#0 " becomes
    // "mov__let.ltposiz= ANA__UTE.UTCATEG ". The index takes both characters after the "#", so a
    // one-digit index needs its trailing blank.
    const int index = int(brenvox::controls::leading_number(link.substr(at + 1, 2)));
    if (index >= 0 && std::size_t(index) < form.Fendrix1().size()) text += " " + form.Fendrix1(index).nome() + " ";
    // Skips the two index characters; the loop's own step passes the "#".
    at += 2;
  }
  return text;
}

// Callers check first that the link has a ".", since without one the whole link would come back as
// the table.
std::string link_table(const std::string& link) { return link.substr(0, link.find('.')); }

// The pieces the master fields give a selection.
struct MasterPieces {
  std::string columns;     // each followed by ","
  std::string tables;      // each followed by ","
  std::string conditions;  // each after a blank and followed by " And"
  std::string order;       // each followed by ","
  std::vector<std::string> titles;
  std::vector<int> widths;
  int n = 0;  // bound fields
  bool lookup = false;
};

// Walks the master fields once. Columns, titles, tables and sort items come from bound fields
// only, but a condition or a lookup code counts on an unbound field too. The lists keep their
// trailing separators, so that callers can append before cutting.
MasterPieces master_pieces(const DataForm& form, bool include_validity) {
  const ModuleState& state = form.state();
  MasterPieces pieces;
  const auto& fields = form.Fendrix1();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const InputField& field = *fields[i];
    if (bound_to_column(field)) {
      // Result columns follow the order of the bound fields; show_pick_list counts the fields the
      // same way to find a field's cell.
      pieces.columns += field.nome() + ",";
      std::string title = field.tag();
      if (!title.empty() && (title[0] == '+' || title[0] == '=')) title.erase(0, 1);
      if (sorted(field)) {
        pieces.order += order_item(field);
        title += ascending(field) ? " <" : " >";
      }
      // Past the cap only the title and width are dropped. The count goes on, because the column
      // is still selected and User and DatAgg come after it.
      if (pieces.n < kMaxTitles) {
        pieces.titles.push_back(title);
        pieces.widths.push_back(field.bounds().width);
      }
      ++pieces.n;
      if (pieces.tables.find(table_of(field)) == std::string::npos) pieces.tables += table_of(field) + ",";
    }
    const bool validity = std::find(state.ValidityFields.begin(), state.ValidityFields.end(), int(i)) !=
                          state.ValidityFields.end();
    // Leaving out validity drops only the condition; the column and sort item of such a field
    // stay. Field 0 keeps its condition even when ValidityFields holds a 0.
    if ((include_validity || !validity || i == 0) && has_condition(field))
      pieces.conditions += " " + field.ricerca() + " And";
    pieces.lookup = pieces.lookup || !field.codice().empty();
  }
  return pieces;
}

// What one search has built and found.
struct Search {
  MasterPieces master;
  // Starts with the comma that joins it to the master tables. With no grid joined, cutting the
  // last character leaves nothing; with mov__let joined, ",mov__let," becomes ",mov__let".
  std::string detail_tables = ",";
  std::string conditions;
  int n = 0;  // result columns, User and DatAgg included
  std::int32_t rows = 0;
  // The mode the search started in: clearing the form after decoding the
  // pick list's rows must not turn a delete into a load.
  bool deleting = false;
};

// Joins the visible detail grids that hold conditions.
void add_detail_grids(const DataForm& form, Search& search) {
  const ModuleState& state = form.state();
  int total = 0;
  for (int j = 0; j < state.GridCount; ++j) {
    const int columns = state.GridColumnCount[std::size_t(j)];
    // The editors of all grids stand in one row of Fendrix2, so column counts 3 and 2 give grid 0
    // the editors 0 to 2 and grid 1 the editors 3 and 4. The total must grow before a hidden grid
    // is skipped, or later grids would read the wrong editors.
    total += columns;
    const forms::Grid& grid = form.Grid1(j);
    if (!grid.visible()) continue;
    bool joined = false;
    std::string detail_order;
    for (int k = total - columns; k < total; ++k) {
      const InputField& field = form.Fendrix2(k);
      if (bound_to_column(field) && has_condition(field)) {
        if (!search.conditions.empty()) search.conditions += " and ";
        search.conditions += field.ricerca();
        joined = true;
      }
      if (sorted(field)) detail_order += order_item(field);
    }
    const std::string& link = grid.tag();
    // The grid's sort items are added only together with its table; otherwise the order clause
    // would name a table that is not in the from list.
    if (joined && link.find('.') != std::string::npos) {
      search.conditions += " And " + link_with_master_columns(link, form);
      search.detail_tables += link_table(link) + ",";
      search.master.order += detail_order;
    }
  }
}

// The rows found go into ResultRows and the pick list; with lookup fields,
// each row is loaded in turn so that coded cells show their descriptions.
void show_pick_list(DataForm& form, Search& search, bool alert) {
  ModuleState& state = form.state();
  auto& control = *state.Corvinde1;
  // A batch load ends a running code pick by setting LookupMode to 0. The mode is kept here and
  // put back after the list closes, so that loading the picked row can still hand its code back.
  const std::int16_t lookup_mode = state.LookupMode;
  SelectionList& list = state.PickList.get(form.app(), state);
  list.set_caption("Selezione " + form.name());
  list.set_tag(form.name());
  forms::Grid& grid = list.Grid1();
  const int columns = std::min(search.n, kMaxColumns);
  // Rows beyond the table's capacity are not shown, though search.rows still counts them.
  const int rows = std::min(search.rows, state.ResultRows.capacity());
  grid.set_cols(columns);
  grid.set_rows(rows + 1);
  // The last two result columns, User and DatAgg, have no field and so get neither title nor width
  // here.
  for (int j = 1; j <= std::min(search.n - 2, kMaxColumns); ++j) {
    grid.set_col_width(j - 1, search.master.widths[std::size_t(j - 1)]);
    grid.set_cell(0, j - 1, search.master.titles[std::size_t(j - 1)]);
  }
  std::vector<std::vector<FormValue>> kept(static_cast<std::size_t>(rows), std::vector<FormValue>(static_cast<std::size_t>(columns)));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      FormValue& value = state.ResultRows.at(r, c);
      value = control.Dati(r, c);
      kept[std::size_t(r - 1)][std::size_t(c - 1)] = value;
      grid.set_cell(r, c - 1, brenvox::controls::display_text(value));
    }
  }
  if (search.master.lookup) {
    for (int r = 1; r <= rows; ++r) {
      LoadRecord(form, r, true, alert);
      int position = 0;
      for (const InputField* field : form.Fendrix1()) {
        if (!bound_to_column(*field)) continue;
        // The position advances for each bound field, coded or not, to stay in step with the
        // select list.
        if (field->codice().find('.') != std::string::npos)
          grid.set_cell(r, position, field->text() + " " + field->valdecod());
        ++position;
      }
    }
  }
  // Handed over before the list is shown, because list copies are made from these values while it
  // is open.
  list.keep_rows(std::move(kept));
  // Closing the list without a pick leaves -1, and then nothing is loaded. A double-click on the
  // header gives 0, which counts as the first row.
  state.PickedRow = -1;
  form.app().show_modal(list);
  state.LookupMode = lookup_mode;
  if (search.master.lookup) ClearForm(form);
  if (state.PickedRow == 0) state.PickedRow = 1;
  if (state.PickedRow > 0 && !search.deleting) LoadRecord(form, state.PickedRow, false, alert);
}

// Deletes the rows found, after a question whose default is Cancel. The
// detail rows of the records go with them in one transaction, so that none
// is left without its record and no record loses only part of them.
void delete_found(DataForm& form, const Search& search) {
  if (ask(form.app(), "Eliminare  " + std::to_string(search.rows) + " elementi ?", brenvox::MsgButtons::ok_cancel, 1) !=
      brenvox::MsgAnswer::ok)
    return;
  const ModuleState& state = form.state();
  const std::string found = search.master.tables + search.detail_tables + " where " + search.conditions;
  // The detail deletes go in first: their subselects read the master rows, and after the master
  // delete they would find none.
  std::vector<std::string> deletes;
  // Hidden grids and grids without conditions are included, unlike in the search itself.
  for (int j = 0; j < state.GridCount; ++j) {
    const std::string& link = form.Grid1(j).tag();
    const auto equals = link.find('=');
    const auto marker = link.find('#');
    if (link.find('.') == std::string::npos || equals == std::string::npos || marker == std::string::npos) continue;
    const int index = int(brenvox::controls::leading_number(link.substr(marker + 1, 2)));
    if (index < 0 || std::size_t(index) >= form.Fendrix1().size()) continue;
    // The link "mov__let.ltposiz=#0 " gives "delete mov__let where mov__let.ltposiz in (select
    // ANA__UTE.UTCATEG from ...);" when field 0 is ANA__UTE.UTCATEG.
    deletes.push_back("delete " + link_table(link) + " where " + trimmed(link.substr(0, equals)) + " in (select " +
                      form.Fendrix1(index).nome() + " from " + found + ");");
  }
  deletes.push_back("delete " + search.master.tables + " where " + search.conditions + ";");
  run_checked_together(*state.Corvinde1, deletes);
}

}  // namespace

void SearchRecords(DataForm& form, bool include_validity, bool alert) {
  ModuleState& state = form.state();
  Search search;
  search.deleting = state.RecordMode == record_mode::kDeleteBySearch;
  search.master = master_pieces(form, include_validity);
  search.conditions = search.master.conditions;
  // Four characters are the length of the " And" left after the last condition.
  cut_last(search.conditions, 4);
  // Must run before the cuts below, since it appends to the detail tables and to the master's sort
  // items.
  if (state.GridCount >= 1) add_detail_grids(form, search);
  cut_last(search.detail_tables, 1);
  cut_last(search.master.columns, 1);
  cut_last(search.master.tables, 1);
  cut_last(search.master.order, 1);
  // Without a condition no statement is sent, so neither a search nor a delete can take in the
  // whole table.
  if (search.conditions.empty()) {
    tell(form.app(), kNoCondition);
  } else {
    std::string text = "Select All " + search.master.columns + ",User,DatAgg from " + search.master.tables +
                       search.detail_tables + " where " + search.conditions;
    if (!search.master.order.empty()) text += " order by " + search.master.order;
    text += " for extract;";
    // The two extra columns are User and DatAgg, which the statement puts after the fields' own.
    search.n = search.master.n + 2;
    auto& control = *state.Corvinde1;
    control.TestoDal = text;
    control.Send();
    search.rows = control.ExecR();
    // In delete mode several rows are still listed before the question, but a pick there loads
    // nothing; a single row goes straight to the question.
    if (search.rows > 1) {
      show_pick_list(form, search, alert);
    } else if (search.rows == 1 && !search.deleting) {
      // LoadRecord takes its values from the result table, so the single row is stored as row 1
      // first.
      for (int c = 1; c <= std::min(search.n, kMaxColumns); ++c) state.ResultRows.at(1, c) = control.Dati(0, c);
      LoadRecord(form, 1, false, alert);
    }
    if (search.rows == 0) tell(form.app(), kNothingFound);
    if (search.rows > 0 && search.deleting) delete_found(form, search);
  }
  // This also ends delete mode, even after a declined question, so the next search deletes only if
  // the mode is set again.
  form.set_record_mode(record_mode::kLoaded);
  state.RecordMode = record_mode::kLoaded;
}

// Differs from SearchRecords in that validity conditions always take part, hidden grids count too,
// and a grid's sort items are kept even when none of its conditions is filled.
std::string BuildSelectionClauses(DataForm& form) {
  const ModuleState& state = form.state();
  MasterPieces master = master_pieces(form, true);
  std::string conditions = master.conditions;
  cut_last(conditions, 4);
  std::string detail_tables;
  int total = 0;
  for (int j = 0; j < state.GridCount; ++j) {
    const int columns = state.GridColumnCount[std::size_t(j)];
    total += columns;
    bool joined = false;
    for (int k = total - columns; k < total; ++k) {
      const InputField& field = form.Fendrix2(k);
      if (bound_to_column(field) && has_condition(field)) {
        conditions += (conditions.empty() ? " " : " And ") + field.ricerca();
        joined = true;
      }
      if (sorted(field)) {
        master.order += order_item(field);
        // The sort item may come from a grid that is not joined, so its table is added here.
        if (bound_to_column(field) && !contains_ignoring_case(detail_tables, table_of(field))) detail_tables += table_of(field) + ",";
      }
    }
    const std::string& link = form.Grid1(j).tag();
    if (joined && link.find('.') != std::string::npos) {
      conditions += (conditions.empty() ? " " : " And ") + link_with_master_columns(link, form);
      // Letter case is ignored because a link may write mov__let where the fields say MOV__LET; an
      // exact comparison would list the table twice.
      if (!contains_ignoring_case(detail_tables, link_table(link))) detail_tables += link_table(link) + ",";
    }
  }
  cut_last(master.order, 1);
  const std::string order = master.order.empty() ? std::string() : " order by " + master.order;
  // One filled field without sorting gives "ANA__UTE,| ANA__UTE.UTCATEG = 'D1'". The tables keep
  // their last comma, so another form's tables can follow directly.
  return master.tables + detail_tables + "|" + conditions + order;
}

}  // namespace tavrel::records
