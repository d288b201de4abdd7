#include "fiscalcode/windows/archive_form.h"

#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/prints.h"
#include "platform/forms/application.h"
#include "platform/forms/print_job.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

constexpr Rgb kTeal{0, 192, 192};
constexpr Rgb kShadowGray{64, 64, 64};
// The printer's own number for a failure that ends a print.
constexpr int kPrinterError = 482;
constexpr int kColumnWidths[kArchiveVisibleColumns] = {2400, 2400, 2600};

}  // namespace

ArchiveForm::ArchiveForm(Application& app, NerbalWindows& program)
    : Form(app, "Archivio", FormKind::mdi_child),
      load_button(add<CommandButton>("Command1")),
      delete_button(add<CommandButton>("Command2")),
      print_button(add<CommandButton>("Command3")),
      scroll(add<ScrollBar>("VScroll1")),
      copy_menu(menu().add("Copia", "Copia")),
      program_(program) {
  set_caption("Archivio");
  set_back_color(kTeal);
  set_window_state(WindowState::maximized);
  set_control_box(false);

  const Font title_font{"MS Sans Serif", 18, true};
  auto& shadow = add<Label>("lblTitolo", 0);
  shadow.set_caption("Archivio codici fiscali");
  shadow.set_font(title_font);
  shadow.set_fore_color(kShadowGray);
  shadow.set_transparent(true);
  shadow.move({600 - 45, 200 + 30, 6000, 500});
  auto& title = add<Label>("lblTitolo", 1);
  title.set_caption("Archivio codici fiscali");
  title.set_font(title_font);
  title.set_fore_color(colors::kYellow);
  title.set_transparent(true);
  title.move({600, 200, 6000, 500});

  const char* headings[] = {"Cognome", "Nome", "Codice fiscale"};
  int left = 600;
  for (int k = 0; k < kArchiveFields; ++k) {
    auto& box = add<ListBox>("List1", k);
    box.set_tab_stop(k == 0);
    if (k < kArchiveVisibleColumns) {
      auto& heading = add<Label>("lblColonna", k);
      heading.set_caption(headings[k]);
      heading.set_transparent(true);
      heading.move({left, 900, kColumnWidths[k], 255});
      box.move({left, 1200, kColumnWidths[k], 2730});
      left += kColumnWidths[k];
    } else {
      box.move({-10000, 1200, 600, 2730});
      box.set_visible(false);
    }
  }
  auto& sorted = add<ListBox>("List2");
  sorted.set_sorted(true);
  sorted.set_visible(false);

  load_button.set_caption("&Carica dati selezionati");
  load_button.move({600, 4200, 2400, 435});
  delete_button.set_caption("&Elimina dati selezionati");
  delete_button.move({3100, 4200, 2400, 435});
  print_button.set_caption("&Stampa archivio");
  print_button.move({5600, 4200, 1800, 435});

  copy_menu.set_visible(false);
  MenuItem& copy = copy_menu.add("mnCopia", "Copia CF negli appunti");
  copy.on_click = [this] { copy_code(); };

  for (Control* c : array("List1")) {
    auto* box = static_cast<ListBox*>(c);
    const int index = box->index();
    box->on_click = [this, index] {
      records_.update(index);
      const bool rows = records_.list_count() > 0;
      load_button.set_enabled(rows);
      delete_button.set_enabled(rows);
    };
    box->on_dbl_click = [this] { load_selected(); };
    box->on_mouse_down = [this, index](MouseButton button, int, int, int) {
      records_.update(index);
      if (button == MouseButton::right && records_.list_index() >= 0) this->app().popup_menu(copy_menu);
    };
    box->on_mouse_move = [this, index](MouseButton button, int, int, int) {
      if (button == MouseButton::left) records_.update(index);
    };
  }
  scroll.on_change = [this] { records_.update(); };
  scroll.on_scroll = [this] { records_.update(); };
  load_button.on_click = [this] { load_selected(); };
  delete_button.on_click = [this] { delete_selected(); };
  print_button.on_click = [this] {
    if (program_.message("Vuoi stampare l'intero archivio?", MsgIcon::question, MsgButtons::yes_no,
                         "Codice Fiscale") == MsgAnswer::yes) {
      print_archive();
    }
  };
}

void ArchiveForm::on_load() {
  records_.create(*this, "List1", scroll);
  load_archive();
}

void ArchiveForm::on_activate() {
  const bool selected = records_.list_index() >= 0;
  if (!selected) {
    load_button.set_enabled(false);
    delete_button.set_enabled(false);
  }
  if (records_.list_count() == 0) print_button.set_enabled(false);
}

void ArchiveForm::load_archive() {
  const std::string path = program_.archive_path();
  if (!TableFiles::FileExists(path)) return;
  auto& sorted = get<ListBox>("List2");
  for (const ArchiveRecord& record : ReadArchive(path)) {
    std::string line = record[0];
    for (int k = 1; k < kArchiveFields; ++k) line += "," + record[std::size_t(k)];
    sorted.add_item(line);
  }
  for (int i = 0; i < sorted.list_count(); ++i) {
    const std::string& line = sorted.list(i);
    std::vector<std::string> others;
    for (int k = 2; k <= kArchiveFields; ++k) others.push_back(FieldAt(line, ",", k, k));
    records_.add_item(FieldAt(line, ",", 1, 1), others);
  }
}

ArchiveRecord ArchiveForm::row(int index) const {
  ArchiveRecord record;
  for (int k = 0; k < kArchiveFields; ++k) record[std::size_t(k)] = records_.list(index, k);
  return record;
}

void ArchiveForm::load_selected() {
  const int selected = records_.list_index();
  if (selected < 0) return;
  const ArchiveRecord record = row(selected);
  app().unload(*this);
  program_.generation().load_record(record);
}

void ArchiveForm::delete_selected() {
  const int selected = records_.list_index();
  if (selected < 0) return;
  records_.remove_item(selected);
  std::vector<ArchiveRecord> rest;
  for (int i = 0; i < records_.list_count(); ++i) rest.push_back(row(i));
  records_.set_list_index(-1);
  std::string error;
  if (!RewriteArchive(program_.archive_path(), rest, &error)) {
    program_.message("Impossibile scrivere l'archivio: " + error, MsgIcon::error);
  }
}

void ArchiveForm::print_archive() {
  Application& application = app();
  application.set_wait_cursor(true);
  application.do_events();
  std::vector<ArchiveRecord> rows;
  for (int i = 0; i < records_.list_count(); ++i) rows.push_back(row(i));
  PrintJob job("Archivio codici");
  PrintArchive(job, rows);
  std::string error;
  if (!application.services().printers->print(job, &error)) {
    program_.message(std::string("Errore nell'esecuzione della stampa.") + kLineBreak +
                         std::to_string(kPrinterError) + ": " + error,
                     MsgIcon::error, MsgButtons::ok, "Pelk: errore");
  }
  application.set_wait_cursor(false);
}

void ArchiveForm::copy_code() {
  Clipboard& clipboard = app().clipboard();
  clipboard.clear();
  clipboard.set_text(records_.text(2));
  program_.message("Codice fiscale copiato negli appunti!", MsgIcon::information);
}

}  // namespace brenvox::nerbal
