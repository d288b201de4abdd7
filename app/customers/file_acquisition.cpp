// The file acquisition form (see file_acquisition.h).
#include "app/customers/file_acquisition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/customers/shipped_forms.h"
#include "app/forms/header_detail.h"
#include "app/forms/help_line.h"
#include "app/forms/toolbar_states.h"
#include "app/records/checked_statement.h"
#include "app/records/code_lookups.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/folder_list.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/shipped_form.h"
#include "platform/os/paths.h"

namespace tavrel::customers {

namespace {

namespace acq = acquisition_field;
namespace item = tavrel::master_data::toolbar_item;

// The texts are single-byte Windows-1252, where \xE8 is an accented e. The space after it also
// ends the escape, which would otherwise take in any hexadecimal digit that followed.
constexpr const char* kNoReason =
    "Non \xE8 stata codificata nei parametri generali la causale contabile incasso bancoposta, impossibile "
    "continuare. Rivolgersi all'Amministratore di Sistema";
constexpr const char* kNoMunicipality =
    "Non \xE8 stato assegnato il codice comune, impossibile continuare. Rivolgersi al servizio assistenza";
constexpr const char* kEventsNeeded =
    "Attenzione: hai valorizzazto il campo incasso prima sospensione per cui \xE8 obbligatorio valorizzare i campi "
    "Codice evento risolta diffida e Codice evento Attesa Notifica da cancellare";
constexpr const char* kNotANumber = "Valore numerico non valido";
constexpr const char* kDialogTitle = "File da acquisire";
constexpr const char* kNoticesSuffix = ".Avvisi";
constexpr int kAcquisitionReadOnly = 100;
// What the window's frame and title take of its height.
constexpr int kFrameHeight = 600;
constexpr int kAcquisitionPrintImage = 26;

// What each job shows: caption, height, top of the result box, file kinds,
// start button's caption and the fields and headings of its own.
struct Layout {
  const char* caption;
  int height;
  int result_top;
  // The order matters: the row chosen in List1 reaches the job as a bare number,
  // AcquisitionInputs::file_kind.
  std::vector<const char*> kinds;
  const char* start;
  // Said when the job has run.
  const char* finished;
  // Indexes of the Fendrix1 fields to show. lay_out hides each field not listed, but a hidden
  // field keeps its part in the work: the municipality is in no list, yet it is filled from the
  // company record and read by inputs().
  std::vector<int> fields;
  bool file_heading, events_heading, folder;
};

// The table is built once, on the first call. Its entries must stay in the order of
// AcquisitionMode's values, 0 to 2, because the mode is used directly as the index; the
// constructor keeps the mode within that range.
const Layout& layout_of(AcquisitionMode mode) {
  static const std::array<Layout, 3> layouts{{
      {"Acquisizione incassi da BancoPosta", 8145, 4050, {"EX", "TD"}, "Inizia acquisizione",
       "Acquisizione incassi terminata.",
       {acq::kReason, acq::kRegistrationDate, acq::kPaidBeforeSuspension, acq::kNoticeResolved,
        acq::kAwaitingNotification, acq::kFurtherEvent},
       true, true, false},
      {"Acquisizione letture", 6705, 2520,
       {"Da file ASCII x Codice cli.", "Da file ASCII x Giro e pro.", "Da file Terminale Isidata"},
       "Inizia acquisizione", "Acquisizione letture terminata.",
       {acq::kFirstReadingDate, acq::kLastReadingDate, acq::kConsumptionStart, acq::kConsumptionEnd,
        acq::kReadingFlag},
       true, false, false},
      {"Produzione file per terminalini", 6705, 3360, {"Per Isidata"}, "Inizia preparazione",
       "Preparazione del file per terminalini terminata.",
       {acq::kFirstReadingDate, acq::kLastReadingDate, acq::kConsumptionStart, acq::kConsumptionEnd,
        acq::kRound},
       false, false, true},
  }};
  return layouts[std::size_t(mode)];
}

bool has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// A field's value as a number; 0 when empty.
double number_of(const brenvox::fendrix::InputField& f) { return brenvox::controls::to_number(f.valore()).value_or(0); }

// The toolbar while the form comes and goes: it has no record commands.
void apply_toolbar(tavrel::master_data::MainWindowBars& bars, tavrel::master_data::FormMoment moment) {
  using tavrel::master_data::FormMoment;
  // These five go off at every moment, leaving included; nothing in this function puts them on
  // again.
  for (int i : {item::kNew, item::kSalva, item::kCut, item::kRicerca, item::kDuplica}) bars.set_button_enabled(i, false);
  const bool leaving = moment == FormMoment::deactivate || moment == FormMoment::unload;
  if (leaving) bars.set_button_tooltip(item::kDuplica, tavrel::master_data::kDuplicaTooltip);
  bars.set_button_enabled(item::kScelta, leaving);
  // Deactivation ends here and leaves Print as it is. Load, activate and unload go on to hide and
  // disable it, and unload also sets its picture.
  if (moment == FormMoment::deactivate) return;
  bars.set_button_visible(item::kPrint, false);
  bars.set_button_enabled(item::kPrint, false);
  if (moment == FormMoment::unload) bars.set_button_image(item::kPrint, kAcquisitionPrintImage);
}

}  // namespace

// The job is taken from RequestCode while the form is being made, so the caller must set the code
// first. A code outside 0 to 2 falls back to 0: 1 gives the readings layout, 7 the payments one.
FileAcquisition::FileAcquisition(brenvox::forms::Application& app, records::ModuleState& state,
                                 CustomerServices& services)
    : DataForm(app, shipped_form("AcqInca"), state),
      services_(services),
      mode_(AcquisitionMode(state.RequestCode >= 0 && state.RequestCode <= 2 ? state.RequestCode : 0)) {
  kinds_ = &get<brenvox::forms::ListBox>("List1");
  // One kind is ticked at a time.
  kinds_->on_item_check = [this](int ticked) {
    for (int i = 0; i < kinds_->list_count(); ++i)
      if (i != ticked) kinds_->set_checked(i, false);
    // The list index has to follow the tick, because inputs() reads the index and not the check
    // marks.
    kinds_->set_list_index(ticked);
  };
  get<brenvox::forms::Control>("Command1", 0).on_click = [this] { start(); };
  get<brenvox::forms::Control>("Command1", 1).on_click = [this] { show_notices(); };
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
  for (InputField* f : Fendrix1()) {
    f->on_dbl_click = [this, f] {
      // A field whose codice has no dot does not answer the double-click.
      if (f->codice().find('.') == std::string::npos) return;
      // Written before the lookup table opens, so the shared state already names the requesting
      // field when the table starts.
      this->state().LookupRequesterIndex = std::int16_t(f->index());
      tavrel::master_data::open_lookup_table(*this, *f);
    };
  }
}

void FileAcquisition::on_load() { apply_toolbar(services_.bars, tavrel::master_data::FormMoment::load); }

// The whole sequence runs at each activation: the layout is applied again, the file kind goes back
// to the first one and, for the jobs that read a file, the dialog is shown again. lay_out comes
// before the company values because those move the focus among fields that must already be
// visible.
void FileAcquisition::on_activate() {
  records::OpenForm(*this, true, "");
  apply_toolbar(services_.bars, tavrel::master_data::FormMoment::activate);
  lay_out();
  // False means that the form has already been told to unload, so nothing more may be done with it
  // here.
  if (mode_ == AcquisitionMode::payments && !take_company_values()) return;
  const auto& company = state().CompanyRecord;
  // The terminal file is written to a folder and needs no source file. For the readings job this
  // is the only test of the two company codes: with either at zero, no file is asked for.
  if (mode_ != AcquisitionMode::terminal_file && company.cod04 != 0 && company.cod05 != 0) ask_for_file();
}

void FileAcquisition::on_deactivate() { apply_toolbar(services_.bars, tavrel::master_data::FormMoment::deactivate); }

void FileAcquisition::on_unload(bool& cancel) {
  apply_toolbar(services_.bars, tavrel::master_data::FormMoment::unload);
  DataForm::on_unload(cancel);
  // Cleared last, so CallerForm is still set while the base class unloads.
  state().CallerForm = nullptr;
}

// Shapes one shared window for the current job from its Layout entry. It sets each control's
// visibility both ways instead of only hiding, so it can be repeated on every activation.
void FileAcquisition::lay_out() {
  const Layout& layout = layout_of(mode_);
  set_caption(layout.caption);
  move({bounds().left, bounds().top, bounds().width, layout.height});
  brenvox::forms::RichTextBox& result = get<brenvox::forms::RichTextBox>("RichTextBox1");
  const brenvox::forms::Rect box = result.bounds();
  // The result box fills what is left below its top once the frame is taken off: for payments 8145
  // - 4050 - 600 = 3495, for readings 6705 - 2520 - 600 = 3585.
  result.move({box.left, layout.result_top, box.width, layout.height - layout.result_top - kFrameHeight});

  for (InputField* f : Fendrix1()) {
    const bool shown = has(layout.fields, f->index());
    f->set_visible(shown);
    // The date fields stand under their range headings instead.
    if (brenvox::forms::Control* caption = find("Codice", f->index())) caption->set_visible(shown);
  }
  // The first reading date stands for all four range fields: a layout lists either all of them or
  // none.
  const bool ranges = has(layout.fields, acq::kFirstReadingDate);
  get<brenvox::forms::Label>("Comuni", 1).set_visible(ranges);
  get<brenvox::forms::Label>("Comuni", 3).set_visible(ranges);
  get<brenvox::forms::Label>("Label4").set_visible(layout.file_heading);
  get<brenvox::forms::Control>("Text2").set_visible(layout.events_heading);
  get<brenvox::forms::Label>("Comuni", 2).set_visible(layout.folder);
  auto& folder = get<brenvox::forms::FolderList>("Dir1");
  folder.set_visible(layout.folder);
  // The site's data folder stands for the drive's root.
  if (layout.folder) folder.set_top(services_.site.data_folder);
  get<brenvox::forms::CommandButton>("Command1", 0).set_caption(layout.start);

  // Emptied first, or each new activation would add the same kinds again.
  kinds_->clear();
  for (const char* kind : layout.kinds) kinds_->add_item(kind);
  // The tick and the list index are set separately and must agree: the user sees the tick,
  // inputs() reads the index.
  kinds_->set_checked(0, true);
  kinds_->set_list_index(0);
}

// Fills the reason and the municipality from cod04 and cod05 of the company record. It returns
// true only when both are non-zero; otherwise it tells which is missing, one message for each, and
// unloads the form.
bool FileAcquisition::take_company_values() {
  const auto& company = state().CompanyRecord;
  InputField& reason = Fendrix1(acq::kReason);
  reason.set_valore(brenvox::controls::FormValue::real(company.cod04));
  records::DecodeField(reason, *this);
  Fendrix1(acq::kMunicipality).set_valore(brenvox::controls::FormValue::real(company.cod05));
  reason.set_focus();
  records::OpenForm(*this, false, "");
  reason.set_perc_stat(kAcquisitionReadOnly);
  Fendrix1(acq::kRegistrationDate).set_focus();
  // Tab order runs from 0 to 4 over the fields left to the user; the reason is left out, as it has
  // just been given its read-only state.
  int place = 0;
  for (int i : {acq::kRegistrationDate, acq::kPaidBeforeSuspension, acq::kNoticeResolved,
                acq::kAwaitingNotification, acq::kFurtherEvent})
    Fendrix1(i).set_tab_index(place++);
  if (company.cod04 == 0) records::tell(app(), kNoReason);
  if (company.cod05 == 0) records::tell(app(), kNoMunicipality);
  if (company.cod04 != 0 && company.cod05 != 0) return true;
  unload();
  return false;
}

void FileAcquisition::ask_for_file() {
  brenvox::forms::FileDialogRequest request;
  request.title = kDialogTitle;
  request.initial_folder = services_.site.data_folder;
  // A cancelled dialog leaves no file to acquire.
  const std::optional<std::string> chosen = app().services().dialogs->open_file(request);
  // A cancelled dialog also wipes a path chosen earlier, so start() cannot run on the previous
  // file.
  get<brenvox::forms::Label>("Label1").set_caption(chosen.value_or(""));
}

// Gathers the fields of all the jobs whatever the mode; acquisition_call receives the mode beside
// them.
AcquisitionInputs FileAcquisition::inputs() const {
  AcquisitionInputs in;
  in.path = get<brenvox::forms::Label>("Label1").caption();
  // With no row selected the index is negative, and the first kind is taken.
  in.file_kind = std::max(kinds_->list_index(), 0);
  // Relies on the four range fields having consecutive indexes from kFirstReadingDate; renumbering
  // one would put another field's value in the range.
  for (int i = 0; i < 4; ++i) in.range[std::size_t(i)] = Fendrix1(acq::kFirstReadingDate + i).input();
  in.municipality = Fendrix1(acq::kMunicipality).text();
  in.reason = Fendrix1(acq::kReason).input();
  in.registration_date = Fendrix1(acq::kRegistrationDate).input();
  in.events = {Fendrix1(acq::kPaidBeforeSuspension).input(), Fendrix1(acq::kNoticeResolved).input(),
               Fendrix1(acq::kAwaitingNotification).input(), Fendrix1(acq::kFurtherEvent).input()};
  in.reading_flag = Fendrix1(acq::kReadingFlag).input();
  in.folder = get<brenvox::forms::FolderList>("Dir1").path();
  in.round = Fendrix1(acq::kRound).input();
  const std::tm now = app().clock().local_now();
  // std::tm counts months from 0 and years from 1900: January 2024 is held as 0 and 124 and passed
  // on as 1 and 2024.
  in.today = brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  return in;
}

// Checks the fields, takes a snapshot with inputs(), has acquisition_call turn it into the
// statement and runs that. Each check that fails returns before the query control is touched.
void FileAcquisition::start() {
  // Empty fields count as 0: a value of 5 paid before suspension with the three event codes at 0,
  // 0 and 0 is refused, and the focus goes to the first of them.
  if (mode_ == AcquisitionMode::payments && number_of(Fendrix1(acq::kPaidBeforeSuspension)) > 0 &&
      number_of(Fendrix1(acq::kNoticeResolved)) + number_of(Fendrix1(acq::kAwaitingNotification)) +
              number_of(Fendrix1(acq::kFurtherEvent)) ==
          0) {
    records::tell(app(), kEventsNeeded);
    Fendrix1(acq::kNoticeResolved).set_focus();
    return;
  }
  const AcquisitionInputs in = inputs();
  // A job that reads a file has nothing to do when the dialog was cancelled.
  if (mode_ != AcquisitionMode::terminal_file && in.path.empty()) return;
  const std::optional<std::string> call = acquisition_call(mode_, in);
  // No statement comes back when an input cannot be used, and nothing is run.
  if (!call) {
    records::tell(app(), kNotANumber);
    return;
  }
  brenvox::corvinde::QueryControl& control = *state().Corvinde1;
  // The control belongs to the shared state, so batch mode lasts for this one call. It is set back
  // to interactive whether or not the run succeeded, and before any message is shown.
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  const bool ran = records::run_and_read(control, *call);
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  if (ran) records::tell(app(), layout_of(mode_).finished);
}

void FileAcquisition::show_notices() {
  // The suffix follows the whole file name, extension included: incassi.txt gives
  // incassi.txt.Avvisi.
  const std::string path =
      brenvox::os::native_path((get<brenvox::forms::Label>("Label1").caption() + kNoticesSuffix).c_str());
  std::ifstream notices(path, std::ios::binary);
  // When the notices file cannot be opened, the result box keeps what it was showing.
  if (!notices) return;
  get<brenvox::forms::RichTextBox>("RichTextBox1")
      .set_text(std::string(std::istreambuf_iterator<char>(notices), std::istreambuf_iterator<char>()));
}

// Gives the same definition that the constructor hands to DataForm; both ask for it by the name
// AcqInca, which must stay equal in the two places.
const brenvox::forms::ShippedForm& file_acquisition_definition() { return shipped_form("AcqInca"); }

}  // namespace tavrel::customers
