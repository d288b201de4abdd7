/*
 * Collects a person's data, filters what is typed, and builds the fiscal code from it. Loading the
 * form fills municipalities_ from the table behind a splash window; the place field, the drop-down
 * list and place_from_code() all search those rows. compose() checks the fields, looks the place
 * up, writes the code into its label and hands the data to the card. The label's change handler
 * keeps the archive button, tooltip and pointer in step with it. The selected row supplies the
 * cadastral code, so a lookup must come before the code is built.
 */
#include "fiscalcode/windows/generation_form.h"

#include "fiscalcode/ansi_text.h"
#include "fiscalcode/calendar_date.h"
#include "fiscalcode/date_mask.h"
#include "fiscalcode/rules.h"
#include "fiscalcode/windows/card_form.h"
#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/splash_form.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

// The system's number for a file that cannot be found or read.
constexpr int kFileNotFound = 53;
constexpr int kProgressMaximum = 100;

// Enter moves on as Tab does, Esc back as Shift+Tab: posted, so that the key
// has left the field before the focus moves.
bool moves_focus(Application& app, int& character) {
  if (character == ch::kEnter) {
    app.post_key(vk::kTab);
  } else if (character == ch::kEscape) {
    app.post_key(vk::kTab, kShiftMask);
  } else {
    return false;
  }
  // A zeroed character never reaches the field, and true tells the handler to stop there.
  character = 0;
  return true;
}

// Control characters that the letter filters must let through; zeroed, Backspace could not delete.
bool passes_always(int character) {
  return character == ch::kBackspace || character == ch::kTab || character == ch::kLineFeed;
}

// Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z: the desktop's editing keys, so
// a name copied from another program can be pasted.
bool is_editing_chord(int character) {
  // Ctrl with a letter arrives as the letter's code less 64, the code of '@': 'C' is 67, so Ctrl+C
  // is 3.
  return character == 'A' - '@' || character == 'C' - '@' || character == 'V' - '@' || character == 'X' - '@' ||
         character == 'Z' - '@';
}

// Run from on_change, so it reaches pasted text as well as typed letters. The caret is set again
// because the text has been replaced.
void upper_case_with_caret_at_end(TextBox& box) {
  box.set_text(UCase(box.text()));
  box.set_sel_start(int(box.text().size()));
}

// An untouched mask counts as no date, just like an empty field.
bool is_blank_date(const std::string& text) { return text.empty() || text == kBlankDateMask; }

}  // namespace

GenerationForm::GenerationForm(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("generation_form.form")),
      surname(get<TextBox>("Text2")),
      given_name(get<TextBox>("Text3")),
      sex(get<TextBox>("Text5")),
      birth_date(get<TextBox>("Text4")),
      place(get<TextBox>("Combo1")),
      drop_arrow(get<PictureBox>("Picture1")),
      province(get<Label>("Label8")),
      code(get<Label>("Nerbal")),
      generate(get<CommandButton>("Command1")),
      new_code(get<CommandButton>("Command2")),
      archive_it(get<CommandButton>("Command3")),
      scroll(get<ScrollBar>("VScroll1")),
      program_(program) {
  // A light grey ground with two black bars, 8 and then 4 wide. They start at x 4 and 6, so both
  // are centred on x 8 and form an arrow pointing down.
  drop_arrow.canvas().fill_rect({0, 0, 16, 17}, colors::kLightGray);
  drop_arrow.canvas().fill_rect({4, 7, 8, 2}, colors::kBlack);
  drop_arrow.canvas().fill_rect({6, 9, 4, 2}, colors::kBlack);

  for (TextBox* box : {&surname, &given_name}) {
    box->on_change = [box] { upper_case_with_caret_at_end(*box); };
    box->on_key_press = [this](int& character) {
      // moves_focus() is asked first, since it also posts the Tab; the order keeps Enter and Esc
      // from being dropped as non-letters.
      if (moves_focus(this->app(), character) || passes_always(character) || is_editing_chord(character)) return;
      const bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
      if (!letter && character != ' ') character = 0;
    };
  }
  sex.on_change = [this] { upper_case_with_caret_at_end(sex); };
  sex.on_key_press = [this](int& character) {
    if (moves_focus(this->app(), character) || passes_always(character)) return;
    // Either case is let in, because on_change raises the letter to F or M.
    if (character != 'F' && character != 'M' && character != 'f' && character != 'm') character = 0;
  };

  birth_date.on_key_down = [this](int& key, int) {
    // The mask works on a copy of the text, caret and selection. The copy is written back only
    // when the key was consumed, and the key is then zeroed so that the box does not act on it
    // too.
    MaskedField field{birth_date.text(), birth_date.sel_start(), birth_date.sel_length()};
    if (DateMaskKeyDown(field, key) != MaskKeyResult::consumed) return;
    birth_date.set_text(field.text);
    birth_date.set_sel_start(field.caret);
    key = 0;
  };
  birth_date.on_key_press = [this](int& character) {
    if (moves_focus(this->app(), character)) return;
    MaskedField field{birth_date.text(), birth_date.sel_start(), birth_date.sel_length()};
    if (DateMaskKeyPress(field, character) == MaskKeyResult::refused) {
      this->app().beep();
    } else {
      birth_date.set_text(field.text);
      birth_date.set_sel_start(field.caret);
    }
    // The mask has already put the character into the text, or refused it with a beep, so the box
    // must not insert it a second time.
    character = 0;
  };
  birth_date.on_lost_focus = [this] { date_check(); };

  place.on_change = [this] { upper_case_with_caret_at_end(place); };
  place.on_key_press = [this](int& character) { moves_focus(this->app(), character); };
  place.on_lost_focus = [this] { place_check(); };
  place.on_click = [this] { place_click(); };
  drop_arrow.on_click = [this] {
    // The arrow only opens the list; place_click() closes it.
    if (!drop_down().visible()) drop_down().set_visible(true);
  };

  for (Control* c : array("List1")) {
    auto* box = static_cast<ListBox*>(c);
    const int index = box->index();
    box->on_click = [this, index] {
      // The update must come first, so that text(0) below is the row just clicked. The name goes
      // into the field and place_click() then finds it again by text, closes the list and shows
      // the province.
      municipalities_.update(index);
      if (drop_down().visible()) {
        place.set_text(municipalities_.text(0));
        place.set_focus();
        place_click();
      }
    };
    box->on_mouse_down = [this, index](MouseButton, int, int, int) { municipalities_.update(index); };
    box->on_mouse_move = [this, index](MouseButton button, int, int, int) {
      if (button == MouseButton::left) municipalities_.update(index);
    };
  }
  scroll.on_change = [this] { municipalities_.update(); };
  scroll.on_scroll = [this] { municipalities_.update(); };

  code.on_change = [this] { code_changed(); };
  code.on_click = [this] { copy_code(); };

  for (TextBox* box : {&surname, &given_name, &sex, &birth_date, &place}) {
    // Selecting the content on entry lets typing replace it.
    box->on_got_focus = [box] { box->select_all(); };
  }
  generate.on_click = [this] { compose(); };
  new_code.on_click = [this] { clear_all(); };
  archive_it.on_click = [this] { archive_data(); };
}

void GenerationForm::on_load() {
  code.set_pointer(MousePointer::hand);
  // The columns have to be tied to municipalities_ before the rows are loaded into it.
  municipalities_.create(*this, "List1", scroll);
  load_municipalities();
  birth_date.set_text(std::string(kBlankDateMask));
}

void GenerationForm::load_municipalities() {
  Application& application = app();
  application.set_wait_cursor(true);
  auto splash = application.create<SplashForm>(program_.current_year());
  application.show_inactive(*splash);
  application.do_events();
  splash->set_topmost(true);
  // Shared by both ways out. It runs before either message, so that the topmost splash does not
  // cover it and the wait cursor is gone.
  auto finish = [&] {
    splash->set_topmost(false);
    application.unload(*splash);
    application.set_wait_cursor(false);
  };
  // Without the table the program ends, as no place could be looked up. A read that fails later
  // only warns: the rows it did deliver are added and the program goes on.
  const std::string table = program_.files().TablePath();
  if (!TableFiles::FileExists(table)) {
    finish();
    program_.message("Non esiste l'archivio dati!", MsgIcon::warning);
    application.end();
    return;
  }
  MunicipalityList rows;
  const bool read = ReadMunicipalityRows(table, rows, [&](int progress) {
    splash->draw_progress(kProgressMaximum, progress, "Caricamento in corso...");
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MunicipalityRow& row = rows.row(i);
    // Fixes the column order used throughout: 0 is the name, 1 the cadastral code, 2 the province.
    municipalities_.add_item(row.name, {row.code, row.province});
  }
  finish();
  if (!read) {
    program_.message("Impossibile trovare il file - " + std::to_string(kFileNotFound), MsgIcon::warning,
                     MsgButtons::ok,
                     "Errore durante il caricamento dell'applicazione");
  }
}

// Compares whole names and stops at the first match. A miss clears the selection, so compose()
// cannot go on with the cadastral code of an earlier place.
bool GenerationForm::select_place(std::string_view name) {
  const std::string wanted = UCase(name);
  for (int row = 0; row < municipalities_.list_count(); ++row) {
    if (UCase(municipalities_.list(row, 0)) == wanted) {
      municipalities_.set_list_index(row);
      return true;
    }
  }
  municipalities_.set_list_index(-1);
  return false;
}

// Searches without touching the selection, so the place chosen in the form stays as it is.
std::string GenerationForm::place_from_code(std::string_view cadastral_code) {
  const std::string wanted = UCase(cadastral_code);
  for (int row = 0; row < municipalities_.list_count(); ++row) {
    if (UCase(municipalities_.list(row, 1)) == wanted) return municipalities_.list(row, 0);
  }
  program_.message("Codice Catastale non censito", MsgIcon::error);
  return {};
}

void GenerationForm::place_click() {
  drop_down().set_visible(false);
  // The result is not tested here: compose() looks at list_index() afterwards, and the province is
  // taken from whatever is now selected.
  select_place(place.text());
  province.set_caption(municipalities_.text(2));
}

void GenerationForm::place_check() {
  // The lookup needs the full name as the table has it, so this spelling is changed beforehand. An
  // empty field then returns without a complaint.
  if (place.text() == "SAN REMO") place.set_text("SANREMO");
  if (place.text().empty()) return;
  if (!select_place(place.text())) {
    program_.message("Comune non censito o inesistente", MsgIcon::warning);
    place.set_focus();
  }
  province.set_caption(municipalities_.text(2));
}

void GenerationForm::date_check() {
  // A mask whose digits were erased is put back to the blank one, which passes as no date.
  if (birth_date.text() == kErasedDate) birth_date.set_text(std::string(kBlankDateMask));
  const std::string& text = birth_date.text();
  if (is_blank_date(text)) return;
  if (!ReadDayFirstDate(text)) {
    program_.message("Data inserita non valida!", MsgIcon::error, MsgButtons::ok, "Errore");
    birth_date.set_focus();
    return;
  }
  // The date must also have the two-digit year: "05/03/80" has 8 characters and passes,
  // "05/03/1980" has 10 and is sent back.
  if (text.size() != 8) {
    program_.message("Inserire la data nel formato GG/MM/AA", MsgIcon::error, MsgButtons::ok, "Errore");
    birth_date.set_focus();
  }
}

void GenerationForm::compose() {
  // The place is left out of this test because the lookup below has its own message for it.
  if (surname.text().empty() || given_name.text().empty() || sex.text().empty() ||
      is_blank_date(birth_date.text())) {
    program_.message("Manca almeno un dato fondamentale", MsgIcon::error);
    surname.set_focus();
    return;
  }
  // Looks the place up afresh, so that the selected row, and with it the cadastral code in column
  // 1, belongs to the text now in the field.
  place_click();
  if (municipalities_.list_index() < 0) {
    program_.message("Comune non censito o inesistente", MsgIcon::warning);
    place.set_focus();
    return;
  }
  code.set_caption(BuildFiscalCode(surname.text(), given_name.text(), birth_date.text(), sex.text(),
                                   municipalities_.text(1)));
  archive_it.set_enabled(true);
  hide();
  CardForm& card = program_.card();
  // person() reads the code and province from their labels, so it must be called after both
  // captions are set.
  card.fill(person(), program_.current_year());
  card.show();
}

void GenerationForm::clear_all() {
  surname.set_text("");
  given_name.set_text("");
  birth_date.set_text("");
  sex.set_text("");
  // A blank that no place of the table has: leaving the field complains.
  place.set_text(" ");
  // MainWindow::tick() watches this caption; once empty, it switches printing off again.
  province.set_caption("");
  code.set_caption("");
  archive_it.set_enabled(false);
  birth_date.set_text(std::string(kBlankDateMask));
  surname.set_focus();
}

void GenerationForm::archive_data() {
  if (program_.message("Vuoi archiviare questi dati?", MsgIcon::question, MsgButtons::yes_no) !=
      MsgAnswer::yes) {
    return;
  }
  const PersonData p = person();
  std::string error;
  // The order here is the file's field order, and load_record() and the archive window's columns
  // depend on it: the code is third, whereas PersonData has it last.
  if (!AppendArchiveRecord(program_.archive_path(),
                           {p.surname, p.given_name, p.code, p.sex, p.birth_date, p.place, p.province},
                           &error)) {
    program_.message("Impossibile scrivere l'archivio: " + error, MsgIcon::error);
    return;
  }
  program_.message("Dati archiviati!", MsgIcon::information);
}

// Everything follows from the caption alone, so the label is right whether the code was composed,
// loaded or cleared.
void GenerationForm::code_changed() {
  const bool has_code = !code.caption().empty();
  archive_it.set_enabled(has_code);
  code.set_tooltip(has_code ? "Clicca per copiare il codice fiscale negli appunti" : "");
  code.set_pointer(has_code ? MousePointer::hand : MousePointer::normal);
}

void GenerationForm::copy_code() {
  Clipboard& clipboard = app().clipboard();
  clipboard.clear();
  clipboard.set_text(code.caption());
  program_.message("Codice fiscale copiato negli appunti!", MsgIcon::information);
}

// Puts the stored code and province straight into the labels, with no lookup and no new
// calculation. The indexes follow the order in archive_data().
void GenerationForm::load_record(const ArchiveRecord& record) {
  surname.set_text(record[0]);
  given_name.set_text(record[1]);
  code.set_caption(record[2]);
  sex.set_text(record[3]);
  birth_date.set_text(record[4]);
  place.set_text(record[5]);
  province.set_caption(record[6]);
  show();
}

// The values are matched by position, so their order must stay that of the members of PersonData.
PersonData GenerationForm::person() const {
  return {surname.text(), given_name.text(), sex.text(), birth_date.text(),
          place.text(),   province.caption(), code.caption()};
}

}  // namespace brenvox::nerbal
