// DecodeField, NextCode and OpenCodeTableForm (see code_lookups.h).
#include "app/records/code_lookups.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <ctime>

#include "app/records/data_form.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/keys.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::fendrix::InputField;

namespace {

constexpr auto npos = std::string::npos;

std::string before(const std::string& text, char mark) { return text.substr(0, text.find(mark)); }

int leading_int(std::string_view text) { return int(brenvox::controls::leading_number(text)); }

bool blank_after_trim(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The code-table forms by table.
struct CodeTable {
  const char* table;
  const char* form;
};
constexpr CodeTable kCodeTables[] = {
    {"BANCHE", "Banche"}, {"MOV__CAT", "Categorie"}, {"ANA__COM", "Comuni"}, {"ANA__STR", "Strade"},
    {"GIRI", "Giri"},     {"TABIVA", "Iva"},         {"PERIO", "Periodi"},   {"CODVO", "Voci"},
    {"TIPO", "Tipo"},     {"CAUCON", "Causali"},
};

// Whether the largest value of a column reads as a code kept as text rather
// than as a number: letters, the blanks that pad a CHAR column, or leading
// zeros. The engine delivers numbers as plain text too ("13", "1.234").
bool written_as_code(const std::string& text) {
  if (text.find_first_not_of("0123456789.,-") != std::string::npos) return true;
  return text.size() > 1 && text[0] == '0' && text[1] != ',' && text[1] != '.';
}

FormValue today(forms::Application& app) {
  const std::tm now = app.clock().local_now();
  return *FormValue::date({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
}

// The condition of the lookup select: the field's condition on its code
// column, within the validity period of the reference date when it has one.
std::string lookup_condition(const InputField& field, DataForm& form, const std::string& code_column) {
  std::string condition = field.ricerca();
  const std::string& nome = field.nome();
  // Each occurrence is replaced once, searching on after the column put in
  // its place: a code column that holds the field's name ends the loop too.
  if (!nome.empty())
    for (auto at = condition.find(nome); at != npos; at = condition.find(nome, at + code_column.size()))
      condition.replace(at, nome.size(), code_column);
  const std::string& codice = field.codice();
  const int reference = form.state().ValidityFields[2];
  if (field.name() != "Fendrix1" || codice.find(',') == npos || reference <= 0) return condition;
  InputField& date = form.Fendrix1(reference);
  if (unfilled(date.valore())) date.set_valore(today(form.app()));
  const std::string validity = codice.substr(codice.find(',') + 1);
  const std::string from = before(validity, ',');
  const std::string to = validity.find(',') == npos ? "" : validity.substr(validity.find(',') + 1);
  // An open period (no end yet) is valid on every later day.
  const std::string day = "'" + date.input() + "'";
  condition += " and " + from + "<=" + day + " and (" + to + ">=" + day + " or " + to + " is null)";
  return condition;
}

// Copies a looked-up column into an empty target field of the same array.
void copy_into(InputField& field, DataForm& form, int target, const FormValue& value) {
  const auto& members = field.name() == "Fendrix1" ? form.Fendrix1() : form.Fendrix2();
  if (target < 0 || std::size_t(target) >= members.size()) return;
  InputField& into = *members[std::size_t(target)];
  if (!unfilled(into.valore())) return;
  into.set_valore(field_value(value));
  if (into.visible()) {
    into.set_focus();
    form.app().post_key(forms::vk::kReturn);
  }
}

}  // namespace

void DecodeField(InputField& field, DataForm& form) {
  if (field.codice().empty() || brenvox::controls::is_blank_value(field.valore())) {
    field.set_valdecod("");
    return;
  }
  const std::string code_column = before(field.codice(), ',');
  const std::string table = before(code_column, '.');
  auto& control = *form.state().Corvinde1;
  const std::string select =
      "Select " + field.decodifica() + " from " + table + " where " + lookup_condition(field, form, code_column) + " for extract;";
  const std::int16_t tipo = control.Tipo;
  control.Tipo = brenvox::corvinde::tipo::kLookup;
  control.TestoDal = select;
  control.Send();
  control.Exec();
  control.Tipo = tipo;

  // Each column of Decodifica is either copied by the first remaining pair
  // or described; pairs must name ascending columns.
  std::string columns = field.decodifica();
  std::string pairs = field.default_text();
  if (!pairs.empty() && pairs[0] == '-') pairs.erase(0, 1);
  std::string description;
  int target = 0;
  int column = 0;
  for (int k = 1; !blank_after_trim(columns); ++k) {
    if (const auto bar = pairs.find('|'); bar != npos) {
      const std::string pair = pairs.substr(0, bar);
      const auto comma = pair.find(',');
      target = leading_int(pair.substr(0, comma));
      column = leading_int(comma == npos ? pair : pair.substr(comma + 1));
    }
    if (k == column) {
      copy_into(field, form, target, control.Dati(0, k));
      target = column = 0;
      pairs.erase(0, pairs.find('|') + 1);
    } else {
      description += brenvox::controls::display_text(control.Dati(0, k)) + "  ";
    }
    const auto comma = columns.find(',');
    columns = comma == npos ? std::string() : columns.substr(comma + 1);
  }
  field.set_valdecod(description);
}

FormValue NextCode(ModuleState& state, std::string_view column) {
  auto& control = *state.Corvinde1;
  const std::string name(column);
  const std::string table = before(name, '.');
  const auto largest = [&](const std::string& expression) -> std::optional<FormValue> {
    control.TestoDal = " select max(" + expression + ") from " + table + ";";
    control.Send();
    if (control.ExecR() != 1) return std::nullopt;
    return control.Dati(0, 1);
  };
  const std::optional<FormValue> max = largest(name);
  if (!max) return FormValue::real(0);
  std::string text = brenvox::controls::display_text(*max);
  if (!written_as_code(text)) return FormValue::real(brenvox::controls::parse_italian_number(text) + 1);
  // A text column's largest text is not its largest number ("99 " passes
  // "100", "Z133" passes "017151"), and a code that is no number ("Z133")
  // fails a conversion to a number on the server: the codes that start
  // with a digit are read, and the largest number among them taken here.
  const std::int16_t tipo = control.Tipo;
  control.Tipo = brenvox::corvinde::tipo::kBatch;  // several rows, read without asking
  control.TestoDal = " select distinct " + name + " from " + table + " where " + name + " < ':';";
  control.Send();
  const std::int32_t rows = control.ExecR();
  control.Tipo = tipo;
  if (rows < 0) return FormValue::real(0);
  std::string widest = "0";  // the largest number's digits, without leading zeros
  for (std::int32_t r = 1; r <= rows; ++r) {  // row 0 is the current row
    std::string code = brenvox::controls::display_text(control.Dati(r, 1));
    code.erase(0, code.find_first_not_of(' '));
    code.erase(code.find_last_not_of(' ') + 1);
    if (code.empty() || code.find_first_not_of("0123456789") != npos) continue;
    code.erase(0, std::min(code.find_first_not_of('0'), code.size() - 1));
    if (code.size() > widest.size() || (code.size() == widest.size() && code > widest)) widest = code;
  }
  // Codes are far shorter than a long long's digits.
  if (widest.size() > 18) return FormValue::real(0);
  // A CHAR column comes padded to its width, which the new code keeps.
  std::string digits = std::to_string(std::stoll(widest) + 1);
  const std::size_t width = brenvox::controls::display_text(*max).size();
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return FormValue::text(digits);
}

void OpenCodeTableForm(forms::Application& app, ModuleState& state, std::string& table) {
  state.LookupMode = 1;
  for (char& c : table) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const CodeTable& code_table : kCodeTables) {
    if (table != code_table.table) continue;
    const auto maker = state.data_form_makers.find(code_table.form);
    if (maker == state.data_form_makers.end()) return;
    const std::shared_ptr<DataForm> form = maker->second(app, state);
    OpenForm(*form, true, "");
    return;
  }
}

}  // namespace tavrel::records
