// The parametric print (see parametric_print.h).
#include "app/printing/parametric_print.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "app/printing/parametric_template.h"
#include "app/printing/print_script.h"
#include "app/printing/template_items.h"
#include "app/records/data_form.h"
#include "app/records/detail_rows.h"
#include "app/records/record_messages.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

// Rows printed by one PG item stand this far apart.
constexpr int kRowStep = 10;

// An empty file gives an empty string, not nullopt: inserting no characters sets failbit on
// `text`, which is not tested, while `in` stays good. nullopt means that the file did not open or
// that the stream broke while it was read. Binary mode keeps the line ends as they are on disk.
std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// What a field or editor prints: its decoded description, else its text.
std::string printed_text(const brenvox::fendrix::InputField& field) {
  return field.valdecod().empty() ? field.text() : field.valdecod();
}

// Carries out a template's items one at a time, in template order. PrintParametric writes the
// script's opening lines, feeds act_on and writes the closing ET, so this class adds only what
// lies between. Two things carry over from item to item: processing_, which a matching CF sets and
// nothing clears, and page_, which counts the pages begun by FF items.
class ParametricWriter {
 public:
  // The form's Corvinde1 is dereferenced here, so it must be set before a writer is built. The
  // references are borrowed, and the application, form and script must outlive the writer.
  ParametricWriter(brenvox::forms::Application& app, records::DataForm& form, PrintScript& script)
      : app_(app), form_(form), script_(script), control_(*form.state().Corvinde1) {}

  bool processing() const { return processing_; }

  // False when the item stops the print.
  bool act_on(std::string_view item) {
    // The item is read before the guard is tested because CF itself has to be recognised while
    // processing_ is still false.
    const std::optional<ParametricItem> read = ReadParametricItem(item);
    if (read && read->command == ParametricCommand::kGuard) {
      // A later CF that names another form does not switch processing off again; it is passed over
      // like any item without effect.
      if (read->text == form_.name()) processing_ = true;
      return true;
    }
    // This test comes before the one for an unreadable item, so a number out of range ahead of the
    // matching CF is ignored, while the same item after it stops the print.
    if (!processing_) return true;
    if (!read) return false;
    const auto& n = read->numbers;
    switch (read->command) {
      case ParametricCommand::kNewEvent:
        return new_event(n[0], n[1], n[2], read->text);
      case ParametricCommand::kDeleteEvent:
        return delete_event(n[0], n[1], read->text);
      case ParametricCommand::kPageFeed:
        // The frame has already opened page 1, so the first FF item closes that text block, writes
        // "PP 2" and opens a new block. The ET of the last block comes from PrintParametric.
        ++page_;
        script_.write("ET");
        script_.write("PP " + std::to_string(page_));
        script_.write("BT");
        return true;
      case ParametricCommand::kFont:
        script_.write(read->text);
        return true;
      case ParametricCommand::kField:
        // A field number the form lacks prints nothing and the print goes on, unlike NE and DE,
        // where it stops the print.
        if (n[0] >= 0 && n[0] < int(form_.Fendrix1().size()))
          script_.write_text(n[1], n[2], printed_text(form_.Fendrix1(n[0])));
        return true;
      case ParametricCommand::kGridColumn:
        print_grid_column(n[0], n[1], n[2], n[3]);
        return true;
      case ParametricCommand::kGuard:
      case ParametricCommand::kOther:
        return true;
    }
    return true;
  }

 private:
  // The shown position of master field i as a DAL number; nullopt when the
  // form lacks the field or its value is no number.
  std::optional<std::string> position_of(int i) const {
    // The index comes straight from the template, hence both bounds are tested before the field is
    // touched. Callers must check for nullopt before they build a statement, since the result is
    // joined to it unquoted.
    if (i < 0 || i >= int(form_.Fendrix1().size())) return std::nullopt;
    return brenvox::controls::dal_number_literal(brenvox::controls::display_text(form_.Fendrix1(i).valore()));
  }

  bool new_event(int i, int j, int e, const std::string& event_text) {
    const std::optional<std::string> position = position_of(i);
    if (!position || j < 0 || j >= int(form_.Fendrix1().size())) return false;
    const std::string date = brenvox::controls::quoted_text_literal(form_.Fendrix1(j).input());
    // The statement is kept in a local string, not in TestoDal, because description(e) below runs
    // its own query through the same control and overwrites TestoDal before the question is asked.
    const std::string statement = "insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (" + *position + "," + date +
                                  "," + std::to_string(form_.state().OperatorCode) + "," + std::to_string(e) + ");";
    submit_if_confirmed("Confermi la generazione dell'evento " + event_text + " " + description(e) + " ?", statement);
    return true;
  }

  bool delete_event(int i, int e, const std::string& event_text) {
    const std::optional<std::string> position = position_of(i);
    if (!position) return false;
    // The condition names no date, so the statement covers all rows of this position with this
    // event code, not just one.
    const std::string statement =
        "delete mov__int where intposiz==" + *position + " and IntEv==" + std::to_string(e) + ";";
    submit_if_confirmed("Confermi la cancellazione dell'evento " + event_text + " " + description(e) + " ?",
                        statement);
    return true;
  }

  // The event's description without the column's padding; empty unless
  // exactly one event has the code.
  std::string description(int e) {
    control_.TestoDal = "Select descri from eventi where codice==" + std::to_string(e) + " for extract;";
    control_.Send();
    if (control_.ExecR() != 1) return "";
    std::string text = brenvox::controls::display_text(control_.Dati(0, 1));
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // The statement is submitted without waiting for its outcome.
  void submit_if_confirmed(const std::string& question, const std::string& statement) {
    // A refusal only skips the statement. The callers still return true, so the print goes on with
    // the next item.
    if (records::ask(app_, question, brenvox::MsgButtons::ok_cancel) != brenvox::MsgAnswer::ok) return;
    control_.TestoDal = statement;
    if (control_.Send() == 0) control_.Execute();
  }

  // Detail column c of row n, or of every data row when n is not a data
  // row's number (the first data row only when n is beyond them).
  void print_grid_column(int c, int x, int y, int n) {
    // c counts the detail columns across all grids, in grid order, and also indexes Fendrix2
    // directly. With grids of 4 and 3 columns, c = 5 is not below 4, then is below 4 + 3 = 7, so
    // it belongs to grid 1.
    if (c < 0 || c >= int(form_.Fendrix2().size())) return;
    const records::ModuleState& state = form_.state();
    int columns = 0;
    for (int g = 0; g < state.GridCount && g < int(form_.Grid1().size()); ++g) {
      columns += state.GridColumnCount[std::size_t(g)];
      if (c >= columns) continue;
      brenvox::forms::Grid& grid = form_.Grid1(g);
      int printed = 0;
      // Data rows start at 1. With n = 0 and y = 500 the rows are written at 500, 490, 480 and so
      // on; with n above 0 the loop ends after one row, which stands at y itself.
      for (int r = 1; r < grid.rows(); ++r) {
        grid.set_row(n > 0 && n < grid.rows() ? n : r);
        // The printed value is taken from the Fendrix2 field, not from the grid cell, so the row
        // must be selected and handed to EditGridRow before printed_text is called.
        records::EditGridRow(form_, g, false, false);
        script_.write_text(x, y - kRowStep * printed++, printed_text(form_.Fendrix2(c)));
        if (n > 0) break;
      }
      return;
    }
  }

  brenvox::forms::Application& app_;
  records::DataForm& form_;
  PrintScript& script_;
  brenvox::corvinde::QueryControl& control_;
  bool processing_ = false;
  int page_ = 1;
};

}  // namespace

// The template is read before the script is created, so an unreadable template leaves no new
// script behind. When an item stops the print, the function returns without the closing ET and
// without the renderer, but event statements already submitted by earlier items are not taken
// back.
bool PrintParametric(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& form,
                     const std::string& template_path) {
  records::ModuleState& state = form.state();
  state.ReloginFlag = true;
  const std::optional<std::string> text = file_text(template_path);
  if (!text) return false;
  PrintScript script(site, "Par" + std::to_string(state.OperatorCode) + ".txt");
  if (!script.is_open()) return false;
  script.write("FF");
  script.write("FT" + template_path);
  script.write("PP 1");
  script.write("BT");
  ParametricWriter writer(app, form, script);
  for (const std::string& item : template_items(*text))
    if (!writer.act_on(item)) return false;
  script.write("ET");
  // close() stands first in the condition so that the script is closed even when no CF named the
  // form. The renderer is started only after that, because it is given the path of the finished
  // file.
  if (!script.close() || !writer.processing()) return true;
  start_renderer(app, site, script.path());
  return true;
}

}  // namespace tavrel::printing
