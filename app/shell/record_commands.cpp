// The toolbar's dispatcher and the record commands (see record_commands.h).
#include "app/shell/record_commands.h"

#include <iterator>
#include <optional>
#include <string>

#include "app/printing/parametric_print.h"
#include "app/records/data_form.h"
#include "app/records/detail_rows.h"
#include "app/records/duplicate_record.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::shell {

namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using records::DataForm;
namespace form_name = records::form_name;

// The billing-period form's field of the document series (PERIO.ALFA).
constexpr int kPeriodSeriesField = 9;

struct ReservedSeries {
  std::string records::CompanyFields::*series;
  const char* question;
};

// In the order they are asked; a series may be reserved more than once.
const ReservedSeries kReservedSeries[] = {
    {&records::CompanyFields::alfa04,
     "Attenzione! L'Alfa documento fiscale indicata \xE8 riservata alle fatture di tipo:INTERESSI. Confermi "
     "l'assegnazione a questo periodo "},
    {&records::CompanyFields::alfa02,
     "Attenzione! L'Alfa documento fiscale indicata \xE8 riservata alle fatture di tipo:PREVENTIVO. Confermi "
     "l'assegnazione a questo periodo "},
    {&records::CompanyFields::alfa03,
     "Attenzione! L'Alfa documento fiscale indicata \xE8 riservata alle fatture di tipo:RATA. Confermi "
     "l'assegnazione a questo periodo "},
};

constexpr int kCancelButton = 1;  // of OK and Cancel

// The keys of the buttons that show and hide detail grids 0 to 6, in order.
constexpr std::string_view kDetailToggleKeys[] = {"Left", "Center", "Right", "More", "Note", "Interventi", "Misuratori"};

}  // namespace

RecordCommands::RecordCommands(ShellContext& context) : context_(context) {}

DataForm* RecordCommands::active_data_form() const {
  brenvox::forms::Form* child = context_.app.active_child();
  if (!child || child->name() == form_name::kListCopy) return nullptr;
  return dynamic_cast<DataForm*>(child);
}

DataForm* RecordCommands::form_with_record() const {
  DataForm* form = active_data_form();
  if (!form || form->name() == form_name::kStatement) return nullptr;
  const records::ModuleState& state = context_.state;
  if (state.RecordMode < records::record_mode::kLoaded || state.GridCount < 0) return nullptr;
  return form;
}

void RecordCommands::ButtonClick(std::string_view key) {
  // Scelta goes on to the other keys, where it matches none.
  if (key == "Scelta") change_work_area();
  DataForm* form = active_data_form();
  if (!form) return;
  if (key == "New") return New();
  if (key == "Duplica") {
    if (context_.state.RecordMode >= records::record_mode::kLoaded && context_.state.GridCount >= 0 &&
        take_typed_text(*form))
      records::DuplicateRecord(*form);
    return;
  }
  if (key == "Salva") return Salva();
  if (key == "Print") {
    // A mask's run reads what was typed last, confirmed or not.
    if (take_typed_text(*form)) form->SubPrint();
    return;
  }
  if (key == "Cut") return form->SubCut();
  for (int grid = 0; grid < int(std::size(kDetailToggleKeys)); ++grid) {
    if (key == kDetailToggleKeys[grid]) return toggle_detail_grid(*form, grid);
  }
  if (key == "Ricerca") return Ricerca();
  if (key == "Param") return print_from_template(*form);
}

void RecordCommands::New() {
  DataForm* form = active_data_form();
  if (!form) return;
  records::ClearForm(*form);
  if (form->name() == form_name::kCustomers) context_.app.set_focus(form->Fendrix1(0));
}

// Text typed into the focused field and not yet confirmed with Enter or
// Tab counts for the command, as it would once confirmed; a text that the
// field refuses (it says why) stops the command.
bool RecordCommands::take_typed_text(DataForm& form) {
  auto* field = dynamic_cast<records::DataForm::InputField*>(form.focused());
  return !field || !field->has_unvalidated_text() || field->validate_input();
}

void RecordCommands::Ricerca() {
  DataForm* form = form_with_record();
  if (!form || !take_typed_text(*form)) return;
  context_.state.ActiveDataForm = form;
  records::SearchRecords(*form, true, true);
}

void RecordCommands::Salva() {
  DataForm* form = form_with_record();
  if (!form || !take_typed_text(*form)) return;
  records::ModuleState& state = context_.state;
  if (state.GridCount > 0 && state.EditingGrid >= 0) {
    if (state.RecordMode == records::record_mode::kLoaded) {
      records::SaveGridRow(*form, state.EditingGrid, state.ReloginFlag);
    } else {
      records::tell(context_.app, kSaveMasterFirst);
    }
    return;
  }
  if (form->name() == form_name::kPeriods && !confirm_reserved_series(*form)) return;
  records::SaveRecord(*form, false, false);
}

bool RecordCommands::confirm_reserved_series(DataForm& periods) {
  const std::string& series = periods.Fendrix1(kPeriodSeriesField).input();
  if (series.empty()) return true;
  for (const ReservedSeries& reserved : kReservedSeries) {
    if (series != context_.state.CompanyRecord.*reserved.series) continue;
    if (records::ask(context_.app, reserved.question, MsgButtons::ok_cancel, kCancelButton) != MsgAnswer::ok)
      return false;
  }
  return true;
}

void RecordCommands::toggle_detail_grid(DataForm& form, int grid) {
  if (context_.state.GridCount <= grid) return;
  brenvox::forms::Grid& shown = form.Grid1(grid);
  shown.set_visible(!shown.visible());
  form.detail_grid_toggled();
  records::HideGridEditors(form, grid);
}

void RecordCommands::print_from_template(DataForm& form) {
  brenvox::forms::FileDialogRequest request;
  request.title = kTemplateDialogTitle;
  request.initial_folder = program_path(context_.site, "\\Parametriche");
  // Cancel, like a print that stops, ends the command without a word.
  const std::optional<std::string> chosen = context_.app.services().dialogs->open_file(request);
  if (!chosen) return;
  const printing::PrintSite site{context_.site.data_folder, context_.installation_folder,
                                 context_.site.installments_as_invoices_areas};
  printing::PrintParametric(context_.app, site, form, *chosen);
}

void RecordCommands::change_work_area() {
  records::ModuleState& state = context_.state;
  const std::string question = "Confermi la disconnessione dell'attuale area di lavoro " + state.CurrentArea + "?";
  if (records::ask(context_.app, question, MsgButtons::yes_no) != MsgAnswer::yes) return;
  if (state.Corvinde1) state.Corvinde1->CleanCache();
  // A window that refuses to close stays; the others still go.
  for (brenvox::forms::Form* child : context_.app.children()) context_.app.unload(*child);
  state.ReloginFlag = true;
  if (context_.run_main) context_.run_main();
}

}  // namespace tavrel::shell
