/*
 * Fills a multi-column list from the archive file and lets the user load, delete, copy or print
 * what it holds. Once load_archive() has run, that list is the working copy: row() rebuilds
 * records from its columns, and loading, deleting and printing all go through row(). A deletion
 * writes the file anew from the rows that remain. A loaded record goes to the generation form, and
 * this window is unloaded.
 */
#include "fiscalcode/windows/archive_form.h"

#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/prints.h"
#include "platform/forms/application.h"
#include "platform/forms/print_job.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

// The printer's own number for a failure that ends a print.
constexpr int kPrinterError = 482;

}  // namespace

ArchiveForm::ArchiveForm(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("archive_form.form")),
      load_button(get<CommandButton>("Command1")),
      delete_button(get<CommandButton>("Command2")),
      print_button(get<CommandButton>("Command3")),
      scroll(get<ScrollBar>("VScroll1")),
      copy_menu(*menu().find("Copia")),
      program_(program) {
  copy_menu.find("mnCopia")->on_click = [this] { copy_code(); };

  // The boxes of the array are the columns of one table, so each handler passes its own index to
  // records_. The update comes before the count or the selection is read, so that the tests see
  // the row just pressed.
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
  // The columns and the scroll bar are tied to records_ before load_archive() adds rows to it.
  records_.create(*this, "List1", scroll);
  load_archive();
}

void ArchiveForm::on_activate() {
  const bool selected = records_.list_index() >= 0;
  // Buttons are only switched off here; a click on a column switches load and delete on again when
  // there are rows.
  if (!selected) {
    load_button.set_enabled(false);
    delete_button.set_enabled(false);
  }
  if (records_.list_count() == 0) print_button.set_enabled(false);
}

void ArchiveForm::load_archive() {
  const std::string path = program_.archive_path();
  // No archive file yet means an empty list, not an error.
  if (!TableFiles::FileExists(path)) return;
  auto& sorted = get<ListBox>("List2");
  for (const ArchiveRecord& record : ReadArchive(path)) {
    std::string line = record[0];
    // The fields are joined with the surname first, so that List2 holds whole records as single
    // lines. The loop below splits at the same comma, which must therefore not occur inside a
    // field.
    for (int k = 1; k < kArchiveFields; ++k) line += "," + record[std::size_t(k)];
    sorted.add_item(line);
  }
  for (int i = 0; i < sorted.list_count(); ++i) {
    const std::string& line = sorted.list(i);
    std::vector<std::string> others;
    // FieldAt() counts from 1 while records count from 0: the code, record[2], is field 3 of the
    // line and lands in column 2. row() relies on column k holding field k.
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
  // The record is copied out before the unload, because the rows live in this form's own list.
  const ArchiveRecord record = row(selected);
  app().unload(*this);
  program_.generation().load_record(record);
}

void ArchiveForm::delete_selected() {
  const int selected = records_.list_index();
  if (selected < 0) return;
  records_.remove_item(selected);
  std::vector<ArchiveRecord> rest;
  // The row is already gone from the list, so what is left is exactly what the file must hold, in
  // list order.
  for (int i = 0; i < records_.list_count(); ++i) rest.push_back(row(i));
  // With no row selected, another press of the delete button returns at the test above until a row
  // is picked.
  records_.set_list_index(-1);
  std::string error;
  if (!RewriteArchive(program_.archive_path(), rest, &error)) {
    program_.message("Impossibile scrivere l'archivio: " + error, MsgIcon::error);
  }
}

void ArchiveForm::print_archive() {
  Application& application = app();
  application.set_wait_cursor(true);
  // Lets the wait cursor appear before the work starts.
  application.do_events();
  std::vector<ArchiveRecord> rows;
  for (int i = 0; i < records_.list_count(); ++i) rows.push_back(row(i));
  PrintJob job("Archivio codici");
  PrintArchive(job, rows);
  std::string error;
  const auto file = application.services().printers->print(job, &error);
  // The cursor is restored ahead of both outcomes, so no message is shown under a wait cursor.
  application.set_wait_cursor(false);
  if (!file) {
    program_.message(std::string("Errore nell'esecuzione della stampa.") + kLineBreak +
                         std::to_string(kPrinterError) + ": " + error,
                     MsgIcon::error, MsgButtons::ok, "Pelk: errore");
    return;
  }
  program_.tell_printed_file(*file);
}

void ArchiveForm::copy_code() {
  Clipboard& clipboard = app().clipboard();
  clipboard.clear();
  // Column 2 is the fiscal code, the third field in the order GenerationForm::archive_data()
  // writes.
  clipboard.set_text(records_.text(2));
  program_.message("Codice fiscale copiato negli appunti!", MsgIcon::information);
}

}  // namespace brenvox::nerbal
