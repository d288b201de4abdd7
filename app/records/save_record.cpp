// Saving the master record (see save_record.h).
#include "app/records/save_record.h"

#include <cctype>
#include <ctime>

#include "app/records/checked_statement.h"
#include "app/records/code_tables.h"
#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/search_records.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"

namespace tavrel::records {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::controls::is_blank_value;
using brenvox::fendrix::InputField;

namespace {

bool is_word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where `word` first stands as a word outside quoted literals, or npos.
std::size_t find_operator(const std::string& text, std::string_view word) {
  // Holds the quote character that opened the current literal, 0 outside one. Only the same
  // character closes it, so an apostrophe between double quotes changes nothing.
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    // Both neighbours must be no word characters, so "unlike" and "likes" do not match, while a
    // word at either end of the text does.
    if (text.compare(i, word.size(), word) == 0 && (i == 0 || !is_word_character(text[i - 1])) &&
        (i + word.size() >= text.size() || !is_word_character(text[i + word.size()]))) {
      return i;
    }
  }
  return std::string::npos;
}

std::string after_first(std::string_view text, char c) {
  // Without the character the result is empty, whereas before_first then gives the whole text.
  // saved_condition and the table names depend on this difference.
  const std::size_t at = text.find(c);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

std::string before_first(std::string_view text, char c) { return std::string(text.substr(0, text.find(c))); }

std::string today_as_dal(brenvox::forms::Application& app) {
  // tm_mon counts from 0 and tm_year from 1900: 0 and 124 stand for January 2024.
  const std::tm now = app.clock().local_now();
  return brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
}

bool is_trimmed_empty(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

std::string like_as_equals(std::string condition) {
  // Replaces the first operator of each spelling. "cli.nome like 'A'" becomes "cli.nome  =  'A'";
  // a "like" inside the quoted value stays as it is.
  for (std::string_view word : {"like", "LIKE"}) {
    if (const std::size_t at = find_operator(condition, word); at != std::string::npos) {
      condition.replace(at, word.size(), " =  ");
    }
  }
  return condition;
}

// Drops the table up to the first dot, as a Set or column list wants it: "cli.nome like 'A'"
// becomes "nome  =  'A'". A condition without a dot gives an empty text, which
// AssignmentLists::add ignores.
std::string saved_condition(std::string_view ricerca) { return like_as_equals(after_first(ricerca, '.')); }

void AssignmentLists::add(std::string_view condition, bool blank) {
  if (condition.find('=') == std::string_view::npos) return;
  if (!blank) ++filled_;
  // An insert leaves blank fields out altogether. An update must write them as "=null", or the
  // column would keep its old value.
  if (insert_) {
    if (!blank) add_column(before_first(condition, '='), after_first(condition, '='));
    return;
  }
  assignments_ += blank ? before_first(condition, '=') + "=null" : std::string(condition);
  assignments_ += ',';
}

void AssignmentLists::add_column(std::string_view column, std::string_view value) {
  // Column and value are appended together, so the two lists of the insert stay in step.
  columns_.append(column).append(",");
  values_.append(value).append(",");
}

SaveStatement build_save_statement(const std::vector<InputField*>& fields, const SaveContext& context) {
  SaveStatement save;
  // Slots of -1 and blank keys add nothing; the others are joined with "and". The conditions are
  // turned from "like" to "=", so that the update does not match by pattern.
  for (const std::int16_t k : context.key_fields) {
    if (k < 0 || std::size_t(k) >= fields.size()) continue;
    const InputField& key = *fields[std::size_t(k)];
    if (is_blank_value(key.valore()) || key.ricerca().empty()) continue;
    if (!save.key_condition.empty()) save.key_condition += " and ";
    save.key_condition += like_as_equals(key.ricerca());
  }
  const bool loaded = context.record_mode != 2;
  // A loaded record is written by its key only: never an update of every row.
  if (loaded && save.key_condition.empty()) return save;

  // The first key field decides which table is written. Without one the name is empty, and fields
  // of a named table are then passed over below.
  const std::int16_t key0 = context.key_fields[0];
  const std::string table =
      key0 >= 0 && std::size_t(key0) < fields.size() ? before_first(fields[std::size_t(key0)]->nome(), '.') : "";
  AssignmentLists lists(!loaded);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A validity save writes the valid-from and valid-to fields only, not the operation date in
    // the third slot.
    if (context.validity_only && int(i) != context.validity_fields[0] && int(i) != context.validity_fields[1]) {
      continue;
    }
    const InputField& field = *fields[i];
    if (loaded && context.leave_out_locked && field.perc_stat() >= perc_stat::kReadOnly) continue;
    // Mandatory blanks are gathered before the table is checked, so a field that is not written
    // itself is reported too.
    const bool blank = is_blank_value(field.valore());
    if (blank && field.obbligatorio()) {
      const std::string& title = field.tag();
      save.missing_titles += " " + (title.starts_with('+') ? title.substr(1) : title);
    }
    const std::string& nome = field.nome();
    if (nome.find('.') == std::string::npos || field.ricerca().empty()) continue;
    if (table.find(before_first(nome, '.')) == std::string::npos) continue;
    lists.add(saved_condition(field.ricerca()), blank);
  }
  // The text stays empty, but the titles gathered so far still go back, and SaveRecord asks about
  // them before it looks at the text.
  if (lists.empty()) return save;
  if (lists.insert()) {
    // User and DatAgg are added to both kinds of statement and are not among the form's fields.
    // The user name is quoted here without further treatment, so the context must bring it ready
    // for a literal.
    save.text = "Insert " + table + " (" + lists.columns() + ",User,DatAgg) Values (" + lists.values() + ",'" +
                context.user + "','" + context.today + "')";
  } else {
    save.text = "Update " + table + " Set " + lists.assignments() + ",User='" + context.user + "',DatAgg='" +
                context.today + "' where " + save.key_condition;
  }
  save.text += ";";
  return save;
}

SaveOutcome SaveRecord(DataForm& form, bool validity_only, bool quiet) {
  ModuleState& state = form.state();
  brenvox::forms::Application& app = form.app();
  // With `quiet` nothing is asked and no statement is built or sent; only the reading back at the
  // end is done.
  if (!quiet && ask(app, "Aggiorno " + form.name() + " ?", MsgButtons::ok_cancel) != MsgAnswer::ok) {
    return SaveOutcome::declined;
  }
  SaveOutcome outcome = SaveOutcome::saved;
  if (!quiet) {
    SaveContext context;
    context.record_mode = state.RecordMode;
    context.key_fields = state.KeyFields;
    context.validity_fields = state.ValidityFields;
    context.validity_only = validity_only;
    context.leave_out_locked = !form.saves_locked_fields();
    // The user name goes into a quoted literal like any other text.
    context.user = brenvox::controls::text_inside_literal(state.Corvinde1->User, '\'');
    context.today = today_as_dal(app);
    const SaveStatement save = build_save_statement(form.Fendrix1(), context);
    if (!is_trimmed_empty(save.missing_titles) &&
        ask(app, "I campi" + save.missing_titles + " sono obbligatori. Continuo ?", MsgButtons::ok_cancel) !=
            MsgAnswer::ok) {
      return SaveOutcome::declined;
    }
    // This must come before the insert is sent, and applies only to a new record saved whole.
    if (state.RecordMode == 2 && !validity_only && refuse_taken_code(form)) return SaveOutcome::failed;
    if (save.text.empty()) {
      tell(app, "Attenzione: per caricare un nuovo record premere il tasto Nuovo");
      outcome = SaveOutcome::nothing_to_save;
    } else if (!run_checked(*state.Corvinde1, save.text)) {
      return SaveOutcome::failed;
    }
    // Runs after the master statement, and also when there was nothing to save. A failure here
    // does not undo the master record, so the form is still read back below and the caller gets
    // `failed`.
    if (state.RecordMode == record_mode::kLoaded && !validity_only && !form.after_save()) {
      outcome = SaveOutcome::failed;
    }
    // Returns before the form is read back, so what the user typed stays on the screen.
    if (outcome == SaveOutcome::nothing_to_save) return outcome;
  }
  if (validity_only) return outcome;
  if (state.RecordMode != 2) {
    RefreshRecord(form);
  } else {
    // The mode changes to loaded only after the search, since until then the form still shows a
    // new record.
    SearchRecords(form, false, false);
    state.RecordMode = 1;
  }
  return outcome;
}

void RefreshRecord(DataForm& form) {
  ModuleState& state = form.state();
  // ClearForm empties the key fields as well, so their values are copied first and put back as the
  // search's only criteria. With KeyFields 2, -1, -1, -1 only field 2 is kept.
  std::array<FormValue, 4> kept;
  for (std::size_t slot = 0; slot < kept.size(); ++slot) {
    if (state.KeyFields[slot] >= 0) kept[slot] = form.Fendrix1(state.KeyFields[slot]).valore();
  }
  ClearForm(form);
  for (std::size_t slot = 0; slot < kept.size(); ++slot) {
    if (state.KeyFields[slot] >= 0) form.Fendrix1(state.KeyFields[slot]).set_valore(kept[slot]);
  }
  SearchRecords(form, true, false);
  // ClearForm has set new-record mode; without this line the next save would insert the record
  // again.
  state.RecordMode = 1;
}

}  // namespace tavrel::records
