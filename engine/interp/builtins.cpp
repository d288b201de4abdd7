/*
 * Fills the current session's global symbols with the built-in functions, the system variables and
 * the type constants, in that order, stopping at the first failure. Most variables get their
 * starting value when they are declared. The format variables are declared without one, each with
 * a hook, and then assigned their text, so that a starting text and a later change can pass
 * through the same check and reach the session's format settings. Once all variables exist, the
 * session record keeps the places of the ones it needs, so declaring must come before those
 * lookups.
 */
#include "engine/interp/builtins.h"

#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/builtins/builtin_table.h"
#include "engine/datetime/settings.h"
#include "engine/envstore/env_store.h"
#include "engine/interp/interp.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/text_util.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kReadOnly = kSymSystem | kSymReadOnly;  // 10
constexpr std::uint32_t kWritable = kSymSystem | kSymWritable;  // 6

TypeWord integer_type() { return type_word_of(SC_SIGNED, 4); }

// The number is stored even when the value is marked NULL. A null return means that no record
// could be made, which declare turns into a failure.
ValueRecord* int_value(std::int32_t v, bool null) {
  ValueRecord* r = value_new_signed(v, 4);
  if (r && null) r->null = 1;
  return r;
}

ValueRecord* text_value(const char* text) { return value_new_string(SC_VARCHAR, text, -1); }

// A missing value is refused except for a cursor type, so callers can pass a freshly made value
// without testing it first. The format variables start without a value and therefore call
// symbol_declare directly.
bool declare(const char* name, std::uint32_t kind, TypeWord type, ValueRecord* value, AssignHook hook = nullptr) {
  if (!value && type != type_word_of(SC_CURSOR, 4)) return false;
  return symbol_declare(true, name, kind, type, value, hook) != nullptr;
}

// A NULL-when-empty text from an environment item.
ValueRecord* env_text_value(std::int16_t item) {
  char buffer[129];
  // A failed read counts as empty text. The buffer starts uninitialised, so its first byte must be
  // cleared before it is used.
  if (env_get_text(item, buffer, sizeof buffer) != 0) buffer[0] = 0;
  ValueRecord* v = text_value(buffer);
  if (v && buffer[0] == 0) v->null = 1;
  return v;
}

// The text of a new value for a format variable, trailing zero bytes shown
// as the blanks they stand for; false when it is NULL.
bool hook_text(ValueRecord* value, std::string* out) {
  // An empty VARCHAR still gives true, with an empty text; only NULL, a missing value or another
  // storage type gives false. The text starts after its two-byte length. Only zeros at the end
  // become blanks: "A", 0, "B", 0 turns into "A", 0, "B", blank.
  if (!value || value->is_null() || value->storage() != SC_VARCHAR) return false;
  const std::uint16_t n = counted_length(value->data());
  out->assign(reinterpret_cast<const char*>(value->data()) + 2, n);
  for (std::size_t i = out->size(); i > 0 && (*out)[i - 1] == 0; --i) (*out)[i - 1] = ' ';
  return true;
}

// The hooks return this 0 as their own answer, after the error has named the variable.
int refuse(SymbolRecord* symbol) {
  raise_error_text(err::kIllegalSystemValue, symbol->name);
  return 0;
}

// Each hook ends here once its setting is stored, so format_changed runs after the session's
// format holds the new setting.
int accepted(SessionRecord* s) {
  format_changed(s);
  return 1;
}

int hook_month(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  // The setter runs only when there is a text, so NULL is refused before the month names are
  // touched.
  if (!hook_text(v, &t) || !month_names_set(s->format, t)) return refuse(sym);
  return accepted(s);
}
int hook_day(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t)) t.clear();  // NULL or empty: no day names
  if (!day_names_set(s->format, t)) return refuse(sym);
  return accepted(s);
}
int hook_ampm(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t) || !am_pm_names_set(s->format, t)) return refuse(sym);
  return accepted(s);
}
int hook_datefmt(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t)) return refuse(sym);
  // The picture setter gives no verdict that is looked at here, so any text that is not NULL is
  // accepted.
  date_picture_set(s->format, t);
  return accepted(s);
}
int hook_timefmt(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t)) return refuse(sym);
  time_picture_set(s->format, t);
  return accepted(s);
}
// This hook has no refusing path, which is why it leaves the symbol unnamed: NULL simply clears
// the picture.
int hook_tsfmt(SymbolRecord*, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t)) t.clear();  // NULL or empty: no timestamp picture
  timestamp_picture_set(s->format, t);
  return accepted(s);
}
int hook_decfmt(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t) || !decimal_format_set(s->format.number, t.c_str())) return refuse(sym);
  return accepted(s);
}
int hook_moneyfmt(SymbolRecord* sym, ValueRecord* v) {
  std::string t;
  SessionRecord* s = current_session();
  if (!hook_text(v, &t) || !money_format_set(s->format.money, t.c_str())) return refuse(sym);
  return accepted(s);
}

// The environment item is tried first; the fallback text serves when reading that item fails.
struct FormatVariable {
  const char* name;
  std::int16_t item;
  const char* fallback;
  AssignHook hook;
};

const FormatVariable kFormatVariables[] = {
    {"$month", 180, "January+February+March+April+May+June+July+August+September+October+November+December",
     hook_month},
    {"$day", 181, "Monday+Tuesday+Wednesday+Thursday+Friday+Saturday+Sunday", hook_day},
    {"$datefmt", 182, "MM/DD/YYYY", hook_datefmt},
    {"$ampm", 183, "AM+PM", hook_ampm},
    {"$timefmt", 184, "HH:MM:SS.hu", hook_timefmt},
    {"$tsfmt", 185, "MM/DD/YYYY HH:MM:SS.hu", hook_tsfmt},
    {"$decfmt", 186, "9,999.9", hook_decfmt},
    {"$moneyfmt", 187, "$ 9,999.9", hook_moneyfmt},
};

bool declare_variables(SessionRecord* s) {
  const TypeWord varchar = type_word_of(SC_VARCHAR, 0);
  const TypeWord boolean = type_word_of(SC_BOOLEAN, 1);
  const TypeWord timestamp = type_word_of(SC_TIMESTAMP, 8);
  if (!declare("$user", kReadOnly, varchar, text_value(s->user))) return false;
  if (!declare("$true", kReadOnly, boolean, value_new_boolean(1))) return false;
  if (!declare("$false", kReadOnly, boolean, value_new_boolean(0))) return false;
  // The type is fixed now while the value starts as NULL, as for $connid below.
  if (!declare("$logintime", kReadOnly, timestamp, value_new_null(timestamp))) return false;
  if (!declare("$connid", kReadOnly, integer_type(), int_value(0, true))) return false;
  if (!declare("$NULL", kReadOnly, type_word_of(SC_CHAR, 1), value_new_null(type_word_of(SC_CHAR, 1)))) return false;
  if (!declare("$version", kReadOnly, varchar, text_value("Quorvant 3.5 Pre-final (Windows;L-E;95,98,NT)")))
    return false;
  if (!declare("$sqlnotfound", kReadOnly, integer_type(), int_value(100, false))) return false;
  if (!declare("$rowsaffected", kReadOnly, integer_type(), int_value(0, false))) return false;
  // Cursor statements that name no cursor look up this symbol, through current_cursor_symbol.
  if (!symbol_declare_object(true, "$cursor", kSymSystem)) return false;
  if (!declare("$rowcnt", kReadOnly, integer_type(), int_value(0, true))) return false;
  if (!declare("$colcnt", kReadOnly, integer_type(), int_value(0, false))) return false;
  if (!declare("$switch", kWritable, integer_type(), int_value(0, true))) return false;
  if (!declare("$sqlcode", kWritable, integer_type(), int_value(0, false))) return false;
  if (!declare("$sqlcode2", kWritable, integer_type(), int_value(0, false))) return false;
  if (!declare("$maxrows", kWritable, integer_type(), int_value(0, true))) return false;
  if (!declare("$rowsperpage", kWritable, integer_type(), int_value(0, true))) return false;
  // A negative setting makes the variable NULL, while 0 stays a real 0. Without a setting it
  // starts at 12000.
  const auto locktimeout = static_cast<std::int32_t>(env_get_number(210, 12000));
  if (!declare("$locktimeout", kWritable, integer_type(), int_value(locktimeout, locktimeout < 0))) return false;
  // Here 0 is NULL as well, so the default of 0 leaves the variable NULL; a setting of 1 is the
  // smallest that gives a number.
  const auto aborttime = static_cast<std::int32_t>(env_get_number(211, 0));
  if (!declare("$aborttime", kWritable, integer_type(), int_value(aborttime, aborttime < 1))) return false;
  if (!declare("$rowlocking", kWritable, boolean, value_new_boolean(env_get_number(212, 0) ? 1 : 0))) return false;
  if (!declare("$dbmszone", kWritable, varchar, env_text_value(194))) return false;
  if (!declare("$dbmsbrand", kWritable, varchar, env_text_value(193))) return false;
  if (!declare("$dbmsprotocol", kWritable, varchar, env_text_value(192))) return false;
  for (const FormatVariable& f : kFormatVariables) {
    if (!symbol_declare(true, f.name, kWritable, varchar, nullptr, f.hook)) return false;
    char buffer[257];
    const char* text = env_get_text(f.item, buffer, sizeof buffer) == 0 ? buffer : f.fallback;
    // The text is assigned after the declaration, with the hook already in place; a failed
    // assignment ends the whole registration.
    if (!symbol_assign(true, f.name, text_value(text))) return false;
  }
  // Gives the address of the symbol's value field, not the value in it, so the session sees
  // whatever the symbol holds at the time of reading. A symbol that is not found gives null.
  const auto slot = [](const char* name) {
    SymbolRecord* symbol = symbol_find(true, name);
    return symbol ? &symbol->value : nullptr;
  };
  s->sqlcode = slot("$sqlcode");
  s->sqlcode2 = slot("$sqlcode2");
  s->lock_timeout = slot("$locktimeout");
  s->abort_time = slot("$aborttime");
  s->row_locking = slot("$rowlocking");
  s->rows_affected = slot("$rowsaffected");
  return true;
}

bool declare_type_constants() {
  static constexpr const char* names[] = {"$boolean", "$smint",   "$integer", "$smfloat", "$float",
                                          "$date",    "$time",    "$timestamp", "$char",  "$decimal",
                                          "$money",   "$varchar", "$varbin",  "$longchar", "$longbin"};
  // The position in the list is the value: $boolean is 1, $varchar is 12 and $longbin is 15.
  // Inserting or moving a name changes the constants after it.
  for (int i = 0; i < 15; ++i)
    if (!sysvar_declare_int(names[i], kReadOnly, i + 1)) return false;
  return true;
}

}  // namespace

int register_builtins() {
  SessionRecord* s = current_session();
  // A table row without a function is skipped and is no failure. When a registration fails, the
  // symbols declared so far are not undone here.
  for (const BuiltinRow& f : builtin_rows())
    if (f.function && !builtin_register(f.name, reinterpret_cast<void*>(f.function))) return 0;
  if (!declare_variables(s)) return 0;
  return declare_type_constants() ? 1 : 0;
}

}  // namespace brenvox
