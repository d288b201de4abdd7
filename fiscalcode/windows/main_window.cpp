#include "fiscalcode/windows/main_window.h"

#include "fiscalcode/version.h"
#include "fiscalcode/windows/about_form.h"
#include "fiscalcode/windows/archive_form.h"
#include "fiscalcode/windows/card_form.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/pictures.h"
#include "fiscalcode/windows/prints.h"
#include "fiscalcode/windows/verification_form.h"
#include "platform/forms/application.h"
#include "platform/forms/print_job.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr int kStatusHeight = 26;  // pixels
constexpr int kCoolBarTimerMs = 55;
constexpr int kStatusTimerMs = 1000;
constexpr Rect kMainBounds{0, 0, 9600, 7800};
// Ten blanks leave room for the pane's icon.
constexpr std::string_view kIconRoom = "          ";

// Italian day and month names, as the system's long date writes them.
constexpr const char* kDays[] = {"domenica", "luned\xEC", "marted\xEC", "mercoled\xEC",
                                 "gioved\xEC", "venerd\xEC", "sabato"};
constexpr const char* kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                   "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

}  // namespace

std::string LongDateCapitalised(const std::tm& date) {
  std::string text = std::string(kDays[date.tm_wday % 7]) + " " + std::to_string(date.tm_mday) + " " +
                     kMonths[date.tm_mon % 12] + " " + std::to_string(date.tm_year + 1900);
  bool word_start = true;
  for (char& c : text) {
    if (word_start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    word_start = c == ' ';
  }
  return text;
}

MainWindow::MainWindow(Application& app, NerbalWindows& program)
    : Form(app, "Principale", FormKind::mdi_main),
      cool_bar_box(add<PictureBox>("picCoolBar")),
      status_box(add<PictureBox>("StatBar")),
      cool_bar_timer(add<Timer>("timerCoolBar")),
      status_timer(add<Timer>("Timer1")),
      program_(program),
      cool_bar_(app),
      status_bar_([](int number) { return ProgramIcon(number); }) {
  set_caption(kTitle);
  set_centered(true);
  move(kMainBounds);

  cool_bar_box.set_dock(Dock::top);
  cool_bar_box.move({0, 0, kMainBounds.width, pixels_to_twips(60)});
  status_box.set_dock(Dock::bottom);
  status_box.set_border(false);
  status_box.set_back_color(colors::kLightGray);
  status_box.move({0, kMainBounds.height - pixels_to_twips(kStatusHeight), kMainBounds.width,
                   pixels_to_twips(kStatusHeight)});
  cool_bar_timer.set_interval(kCoolBarTimerMs);
  status_timer.set_interval(kStatusTimerMs);
  status_timer.set_running(true);

  cool_bar_box.on_mouse_move = [this](MouseButton b, int shift, int x, int y) {
    cool_bar_.mouse_move_event(b, shift, x, y);
  };
  cool_bar_box.on_mouse_down = [this](MouseButton b, int shift, int x, int y) {
    cool_bar_.mouse_down_event(b, shift, x, y);
  };
  cool_bar_box.on_mouse_up = [this](MouseButton b, int shift, int x, int y) {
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

  status_bar_.set_parent(status_box);
  status_bar_.create();
  status_bar_.set_icon(0, 1);
  status_bar_.set_icon(1, 2);

  cool_bar_.create(*this, cool_bar_box, ButtonStrip(kImageSize), cool_bar_timer);
  cool_bar_.add_button("Creazione", "Crea codice fiscale");
  cool_bar_.add_button("Verifica", "Verifica codice fiscale");
  cool_bar_.add_button("Archivio", "Archivio codici");
  cool_bar_.add_button("Stampa", "Stampa codice fiscale");
  cool_bar_.add_button("Info", "Informazioni sul programma");
  cool_bar_.add_button("Esci", "Uscita dal programma");
  cool_bar_.add_bar(kArchive);
  cool_bar_.add_bar(kInfo);
  cool_bar_.set_show_text(true);
  cool_bar_.set_bitmap_size(kImageSize, kImageSize);
  cool_bar_.enable_button(kPrint, false);
  cool_bar_.refresh();
  update_status();
}

void MainWindow::on_unload(bool&) { program_.remove_temporary_files(); }

void MainWindow::update_status() {
  status_bar_.draw_text_pic(0, std::string(kIconRoom) + kTitle);
  status_bar_.draw_text_pic(1, std::string(kIconRoom) + LongDateCapitalised(app().clock().local_now()));
}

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
  if (answer == MsgAnswer::yes) print_card();
  if (answer == MsgAnswer::no) print_data_sheet();
}

bool MainWindow::send_to_printer(PrintJob& job) {
  std::string error;
  const bool printed = app().services().printers->print(job, &error);
  app().set_wait_cursor(false);
  if (!printed) program_.message("Errore di stampa", MsgIcon::warning, MsgButtons::ok, "Orari");
  return printed;
}

void MainWindow::print_card() {
  GenerationForm& generation = program_.generation();
  generation.archive_it.set_enabled(true);
  generation.hide();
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
  PrintDataSheet(job, program_.generation().person());
  send_to_printer(job);
}

}  // namespace brenvox::nerbal
