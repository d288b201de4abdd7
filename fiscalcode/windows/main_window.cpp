/*
 * Runs the program's main window: a toolbar whose buttons open the other windows or print, and a
 * status bar with title and date. Mouse and timer events of two picture boxes are passed on to the
 * toolbar object, and the button number it returns on mouse up goes to run_command(). A second
 * timer calls tick(), which refreshes the status bar and switches printing according to the
 * generation form. That form is hidden rather than closed, since its fields feed the print jobs.
 */
#include "fiscalcode/windows/main_window.h"

#include "fiscalcode/version.h"
#include "fiscalcode/windows/about_form.h"
#include "fiscalcode/windows/archive_form.h"
#include "fiscalcode/windows/card_form.h"
#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/pictures.h"
#include "fiscalcode/windows/prints.h"
#include "fiscalcode/windows/verification_form.h"
#include "platform/forms/application.h"
#include "platform/forms/print_job.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

// Ten blanks leave room for the pane's icon.
constexpr std::string_view kIconRoom = "          ";

// Italian day and month names, as the system's long date writes them.
constexpr const char* kDays[] = {"domenica", "luned\xEC", "marted\xEC", "mercoled\xEC",
                                 "gioved\xEC", "venerd\xEC", "sabato"};
// Indexed by tm_mon, which counts from 0 for January.
constexpr const char* kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                   "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

}  // namespace

// The remainders keep both indexes inside the tables for any non-negative value. With tm_wday 0,
// tm_mday 5, tm_mon 2 and tm_year 100 the text is "Domenica 5 Marzo 2000".
std::string LongDateCapitalised(const std::tm& date) {
  std::string text = std::string(kDays[date.tm_wday % 7]) + " " + std::to_string(date.tm_mday) + " " +
                     kMonths[date.tm_mon % 12] + " " + std::to_string(date.tm_year + 1900);
  bool word_start = true;
  for (char& c : text) {
    // Only the letters a to z are raised, and only after a blank or at the start, so digits and
    // the accented endings stay as they are.
    if (word_start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    word_start = c == ' ';
  }
  return text;
}

MainWindow::MainWindow(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("main_window.form")),
      cool_bar_box(get<PictureBox>("picCoolBar")),
      status_box(get<PictureBox>("StatBar")),
      cool_bar_timer(get<Timer>("timerCoolBar")),
      status_timer(get<Timer>("Timer1")),
      program_(program),
      cool_bar_(app),
      status_bar_([](int number) { return ProgramIcon(number); }) {
  cool_bar_box.on_mouse_move = [this](MouseButton b, int shift, int x, int y) {
    cool_bar_.mouse_move_event(b, shift, x, y);
  };
  cool_bar_box.on_mouse_down = [this](MouseButton b, int shift, int x, int y) {
    cool_bar_.mouse_down_event(b, shift, x, y);
  };
  cool_bar_box.on_mouse_up = [this](MouseButton b, int shift, int x, int y) {
    // A number that matches no command falls through to the default case and does nothing.
    run_command(cool_bar_.mouse_up_event(b, shift, x, y));
  };
  cool_bar_box.on_key_down = [this](int&, int) { cool_bar_.key_down_event(); };
  cool_bar_box.on_key_up = [this](int&, int) { cool_bar_.key_up_event(); };
  cool_bar_box.on_resize = [this] { cool_bar_.resize_event(); };
  cool_bar_timer.on_timer = [this] { cool_bar_.timer_event(); };
  status_timer.on_timer = [this] { tick(); };
}

void MainWindow::on_load() {
  set_caption(std::string(kTitle) + " - Versione " + std::to_string(kVersionMajor) + "." +
              std::to_string(kVersionMinor));
  // No Size command and no maximise box.
  set_sizable(false);
  set_max_button(false);

  // Pane 0 carries the title and pane 1 the date, in the order update_status() draws them.
  status_bar_.set_parent(status_box);
  status_bar_.create();
  status_bar_.set_icon(0, 1);
  status_bar_.set_icon(1, 2);

  cool_bar_.create(*this, cool_bar_box, ButtonStrip(kImageSize), cool_bar_timer);
  const std::vector<ToolbarEntry>& buttons = definition().toolbar();
  // Captions and tooltips come from the form definition. Its button order has to agree with the
  // command constants that run_command() and enable_button() use.
  for (const ToolbarEntry& button : buttons) cool_bar_.add_button(button.caption, button.tooltip);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Bars are placed by button number counted from 1, so an entry at index 0 gives 1.
    if (buttons[i].bar_before) cool_bar_.add_bar(int(i) + 1);
  }
  cool_bar_.set_show_text(true);
  cool_bar_.set_bitmap_size(kImageSize, kImageSize);
  // Printing starts switched off; tick() allows it once the generation form shows a province.
  cool_bar_.enable_button(kPrint, false);
  cool_bar_.refresh();
  update_status();
}

void MainWindow::on_unload(bool&) { program_.remove_temporary_files(); }

void MainWindow::update_status() {
  status_bar_.draw_text_pic(0, std::string(kIconRoom) + kTitle);
  status_bar_.draw_text_pic(1, std::string(kIconRoom) + LongDateCapitalised(app().clock().local_now()));
}

// A filled province caption is taken as the sign that there is data to print. print_state_
// remembers what was last set, so the button and the caption are changed only when the province
// appears or disappears, not at each tick.
void MainWindow::tick() {
  update_status();
  GenerationForm& generation = program_.generation();
  const bool province = !generation.province.caption().empty();
  if (province && !print_state_) {
    cool_bar_.enable_button(kPrint, true);
    generation.generate.set_caption("&Visualizza Codice Fiscale");
    print_state_ = true;
  } else if (!province && print_state_) {
    cool_bar_.enable_button(kPrint, false);
    generation.generate.set_caption("&Genera Codice Fiscale");
    print_state_ = false;
  }
}

void MainWindow::run_command(int button) {
  GenerationForm& generation = program_.generation();
  switch (button) {
    case kCreate:
      // The other windows are closed before the chosen one is shown. The print command skips this
      // and leaves the windows as they are.
      program_.close_others();
      generation.show();
      break;
    case kVerify:
      program_.close_others();
      generation.hide();
      program_.verification().show();
      break;
    case kArchive:
      program_.close_others();
      generation.hide();
      program_.archive().show();
      break;
    case kPrint:
      print_question();
      break;
    case kInfo:
      program_.close_others();
      generation.hide();
      program_.about().show();
      break;
    case kExit:
      // The same clean-up also runs in on_unload(), for a window closed without this button.
      program_.remove_temporary_files();
      app().end();
      break;
    default:
      break;
  }
}

void MainWindow::print_question() {
  const MsgAnswer answer = program_.message(
      std::string("Stampo il fac-simile del tesserino a colori?") + kLineBreak + "(se No stampo solo i dati)",
      MsgIcon::question, MsgButtons::yes_no_cancel);
  // Cancel matches neither test, so nothing is printed.
  if (answer == MsgAnswer::yes) print_card();
  if (answer == MsgAnswer::no) print_data_sheet();
}

// Expects the caller to have set the wait cursor, and clears it before any message. An empty
// result means the print failed; otherwise it names the printed file that is reported to the user.
bool MainWindow::send_to_printer(PrintJob& job) {
  std::string error;
  const auto file = app().services().printers->print(job, &error);
  app().set_wait_cursor(false);
  if (!file) {
    program_.message("Errore di stampa", MsgIcon::warning, MsgButtons::ok, "Orari");
    return false;
  }
  program_.tell_printed_file(*file);
  return true;
}

void MainWindow::print_card() {
  GenerationForm& generation = program_.generation();
  generation.archive_it.set_enabled(true);
  generation.hide();
  // One copy of the data serves both the card on screen and the printed one, so the two agree.
  const PersonData person = generation.person();
  CardForm& card = program_.card();
  card.fill(person, program_.current_year());
  card.show();
  app().set_wait_cursor(true);
  PrintJob job("Tesserino");
  PrintCardFacsimile(job, person, program_.current_year());
  send_to_printer(job);
}

void MainWindow::print_data_sheet() {
  app().set_wait_cursor(true);
  PrintJob job("Dati codice fiscale");
  // Prints straight from the generation form's fields and leaves the windows as they are.
  PrintDataSheet(job, program_.generation().person());
  send_to_printer(job);
}

}  // namespace brenvox::nerbal
