/*
 * Runs the output statements and the statements that take a numbered parameter list. The output
 * statements read their operands at the token pointer and queue value lists, copied rows or cursor
 * pages, which are formatted and delivered later. The parameter statements share
 * exec_parameter_list, which reads the whole list before it calls the setter it was given: an
 * operand error changes nothing, but a refused value leaves the elements before it in force. The
 * setters write to the session record, apart from one parameter that sets an engine-wide word.
 * Errors are raised, and the handlers' results do not report them; exec_print_all's result steers
 * its loop.
 */
#include "engine/interp/output_statements.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_exchange.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/datetime/settings.h"
#include "engine/envstore/env_store.h"
#include "engine/interp/builtins.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/interp.h"
#include "engine/interp/operands.h"
#include "engine/interp/output_stream.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/display_width.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

// The values of the statement's placeholders, in order, up to the token
// that ends the list; null after an error (the list is freed).
bool collect_values(ValueListNode** list, std::uint8_t end_kind) {
  // The values wait in a vector because the list grows at its front: pushing them last to first
  // brings them out in statement order.
  std::vector<ValueRecord*> values;
  for (;;) {
    const std::uint8_t k = current_token_kind();
    // The end token must stop the loop as well, since skip_token does not move past it and a list
    // without its end kind would loop forever.
    if (k == tok::kEnd || k == end_kind) break;
    if (k == tok::kValuePlaceholder) {
      // Taken with keep 0, so the value belongs to the list from here on.
      ValueRecord* v = fetch_operand_value(0);
      values.push_back(v);
    } else {
      skip_token();
    }
  }
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (!value_list_push(list, *it)) {
      // The values behind the failed one were not handed to the list, so they are released one by
      // one.
      for (auto rest = it + 1; rest != values.rend(); ++rest) value_release(*rest);
      raise_error(err::kOutOfMemory);
      return false;
    }
  return true;
}

}  // namespace

std::uintptr_t exec_print() {
  skip_token();  // PRINT
  ValueListNode* list = nullptr;
  // output_value_list takes over the list on success and on failure alike, so nothing is freed
  // here.
  if (collect_values(&list, tok::kSemicolon)) output_value_list(list, 0);
  return 0;
}

// Leaves the formatting to the system symbol $format and prints the one text that comes back.
std::uintptr_t exec_printf() {
  skip_token();  // PRINTF
  ValueListNode* list = nullptr;
  if (!collect_values(&list, tok::kRParen)) return 0;
  SymbolRecord* format = symbol_find(true, "$format");
  // The handler is about to be cast to a function pointer and called, so a symbol of another kind
  // or without a handler has to be turned away first.
  if (!format || !(format->kind & kSymSystem) || !format->handler) {
    value_list_free(list);
    raise_error(err::kNotImplemented);
    return 0;
  }
  // The handler gets the list as its own; this function frees it just when the call is not made.
  ValueRecord* text = reinterpret_cast<BuiltinHandler>(format->handler)(list);
  if (!text) return 0;
  ValueListNode* one = nullptr;
  // Mark 1 makes output_format_item set kFlagMark on the text, which tells it from a value printed
  // by PRINT with mark 0.
  if (value_list_push(&one, text)) output_value_list(one, 1);
  return 0;
}

std::uintptr_t exec_print_row() {
  if (current_token_kind() == tok::kPrintRow) skip_token();
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  if (!c) return 0;
  // Any position other than on a row or before the first one is reported as being beyond the last
  // row.
  if (c->position != cursor_position::kOnRow) {
    raise_error(c->position == cursor_position::kBeforeFirst ? err::kNoFetchYet : err::kFetchBeyondLast);
    return 0;
  }
  ErrorCode error = 0;
  const std::uint8_t* row = cursor_current_row(c, &error);
  if (!row) {
    raise_error(error);
    return 0;
  }
  // output_row copies columns and row, so the cursor may move on before the row is delivered.
  output_row(c->columns.data(), c->visible_columns(), row, c->row_length);
  return 0;
}

// The first node of the PRINTALL loop: it runs again until it answers 1.
std::uintptr_t exec_print_all() {
  constexpr std::uintptr_t kRunAgain = 0, kFinished = 1;
  if (current_token_kind() == tok::kPrintAll) skip_token();
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  if (!c) return kFinished;
  // Each run starts over at the first row. While that row is still to come, a page is requested
  // and the node asks to run again; the cursor page is queued once the row is there.
  switch (cursor_first(c)) {
    case kMoveNeedRows: {
      const FetchPage f = request_fetch_page(symbol);
      // Without a server statement there are no further rows: the cursor
      // is complete, and the next run finds what it holds.
      if (f == kFetchNothingToAsk) cursor_mark_complete(c);
      return f == kFetchFailed ? kFinished : kRunAgain;
    }
    case kMoveOnRow:
      // The queue gets the cursor's handle and not its rows: they are read from the cursor at
      // delivery, and the queued item holds a reference until then.
      output_cursor_page(c->handle, c->visible_columns());
      return kFinished;
    default:
      raise_error(err::kEndOfRowset);
      return kFinished;
  }
}

// One row per column of the cursor: number, name, DAL type, logical
// length, scale and display width.
std::uintptr_t exec_print_info() {
  if (current_token_kind() == tok::kPrintInfo) skip_token();
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  if (!c) return 0;
  // The last enumerator is the number of info columns, so a new column goes before it and needs a
  // title at the same place in kNames.
  enum { kNr, kName, kType, kLength, kScale, kWidth, kInfoColumns };
  static const char* const kNames[kInfoColumns] = {"nr", "name", "type", "length", "scale", "width"};
  ColumnDescriptor info[kInfoColumns];
  for (int i = 0; i < kInfoColumns; ++i) {
    str_copy_bounded(sizeof info[i].name, info[i].name, kNames[i]);
    info[i].type = i == kName ? type_word_of(SC_VARCHAR, kNameMax + 2) : type_word_of(SC_SIGNED, 2);
  }
  // Must follow the loop that sets the types: the layout computed from them fills in the data
  // offsets used below.
  const std::uint32_t row_length = compute_row_layout(kInfoColumns, info);
  std::vector<std::uint8_t> row(row_length);
  const auto put_small = [&](int column, std::uint32_t v) {
    const auto n = static_cast<std::int16_t>(v);
    std::memcpy(row.data() + info[column].data_offset, &n, sizeof n);
  };
  for (std::uint16_t i = 0; i < c->visible_columns(); ++i) {
    const ColumnDescriptor& d = c->columns[i];
    // The buffer serves every column of the cursor, so it is cleared to keep the end of a longer
    // name from showing behind a shorter one.
    std::fill(row.begin(), row.end(), 0);
    put_small(kNr, i + 1u);
    const auto name_length = static_cast<std::uint16_t>(str_length_bounded(d.name, kNameMax));
    set_counted_length(row.data() + info[kName].data_offset, name_length);
    std::memcpy(row.data() + info[kName].data_offset + 2, d.name, name_length);
    put_small(kType, dal_type_of_word(d.type));
    put_small(kLength, type_logical_length(d.type));
    put_small(kScale, type_scale(d.type));
    put_small(kWidth, type_display_width(d.type));
    if (!output_row(info, kInfoColumns, row.data(), row_length)) break;
  }
  return 0;
}

// --- Parameter lists.

namespace {

// A setter takes the parameter number, its value and, where the list allows
// procedures, the procedure that an element named instead of a value.
using Setter = int (*)(SessionRecord*, int, std::int32_t, SymbolRecord*);
using Defaults = void (*)(SessionRecord*);

// Both members keep their defaults when an element has no readable value, so such an element
// counts as 0 without a procedure.
struct ElementValue {
  std::int32_t number = 0;
  SymbolRecord* procedure = nullptr;
};

// One element's value: an integer placeholder, a variable's name or, where
// allowed, a procedure's name.
bool element_value(ElementValue* out, bool procedures_allowed) {
  const std::uint8_t k = current_token_kind();
  if (k == tok::kValuePlaceholder) return fetch_int_operand(&out->number) == 1;
  if (k == tok::kName) {
    const char* name = skip_token_payload();
    // Procedures are looked up before variables; a name that is no procedure goes on to
    // int_variable_value, which raises the error for an unknown one.
    if (procedures_allowed) {
      SymbolRecord* sym = symbol_find(false, name);
      if (sym && (sym->kind & (kSymProcedure | kSymFunction))) {
        out->procedure = sym;
        return true;
      }
    }
    return int_variable_value(name, &out->number) == 1;
  }
  // Any other token gives 0 and stays current. In "3=," the comma is met here, so parameter 3 is
  // set to 0.
  return true;
}

// An element without "=" sets the parameter at its position, which counts commas and ignores
// explicit numbers. The list "1,,7=0,2" sets parameter 1 to 1, leaves 2 alone, sets 7 to 0 and
// then 4 to 2.
void exec_parameter_list(Setter setter, Defaults defaults, bool procedures_allowed) {
  SessionRecord* s = current_session();
  skip_token();  // the keyword
  // An empty element sets nothing; a number given sets that parameter,
  // and one out of range (a NULL counts as 0) is refused by the setter.
  struct Element {
    int number;
    ElementValue value;
    bool empty = false;
  };
  std::vector<Element> elements;
  int k = 1;
  for (;;) {
    std::uint8_t t = current_token_kind();
    if (t == tok::kComma || t == tok::kSemicolon || t == tok::kEnd) {
      elements.push_back({0, {}, true});
    } else {
      ElementValue first;
      if (!element_value(&first, procedures_allowed)) return;
      if (current_token_kind() == tok::kAssign) {
        skip_token();
        ElementValue value;
        if (!element_value(&value, procedures_allowed)) return;
        elements.push_back({first.number, value});
      } else {
        elements.push_back({k, first});
      }
    }
    if (current_token_kind() != tok::kComma) break;
    skip_token();
    ++k;
  }
  // A lone 0 closed by a semicolon asks for the defaults instead of setting parameter 1 to 0, and
  // "1=0" looks the same here. A wholly empty list has number 0, so it does not match and changes
  // nothing.
  if (elements.size() == 1 && elements[0].number == 1 && elements[0].value.number == 0 &&
      !elements[0].value.procedure && current_token_kind() == tok::kSemicolon) {
    defaults(s);
    return;
  }
  for (const Element& e : elements) {
    if (e.empty) continue;
    // Results other than -1 and -2 let the loop go on. set_output_conversion answers 1 even after
    // raising an error, so the elements behind a bad one are still applied.
    const int r = setter(s, e.number, e.value.number, e.value.procedure);
    if (r == -2) {
      raise_error(err::kIllegalCompatibility);
      return;
    }
    if (r == -1) {
      raise_error(err::kControlParameterRange);
      return;
    }
  }
}

}  // namespace

std::uintptr_t exec_errorctl() {
  // The lambda drops the procedure argument to fit the Setter type; without procedures allowed it
  // is null anyway.
  exec_parameter_list([](SessionRecord* s, int n, std::int32_t v, SymbolRecord*) { return set_error_control(s, n, v); },
                      error_control_defaults, false);
  return 0;
}
std::uintptr_t exec_printctl() {
  exec_parameter_list(set_output_conversion, output_conversion_defaults, true);
  return 0;
}
std::uintptr_t exec_control_parameters() {
  exec_parameter_list(
      [](SessionRecord* s, int n, std::int32_t v, SymbolRecord*) { return set_control_parameter(s, n, v); },
      control_params_defaults, false);
  return 0;
}

// --- Setters and defaults.

namespace {
// The mask is given unshifted. With shift 8, mask 0xFF and value 5, bits 8 to 15 are cleared and
// then become 0x05, while the rest of the word stays.
void set_bits(std::uint32_t& word, unsigned shift, std::uint32_t mask, std::uint32_t value) {
  word = (word & ~(mask << shift)) | ((value & mask) << shift);
}
bool in(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }
}  // namespace

int set_control_parameter(SessionRecord* s, int n, std::int32_t v) {
  // option_word holds parameter 1 in bits 0-7, 3 in 8-15, 5 in 16-23, 6 in 24-27, 4 in bit 28, 13
  // in bit 30 and 15 in bit 31. A new field must keep clear of these. Range checks come before the
  // write, so a refused value leaves the old setting.
  switch (n) {
    case 1: if (!in(v, 0, 7)) return -2; set_bits(s->option_word, 0, 0xFF, v); return 1;
    case 2: if (!timestamp_letter_case_set(s->format, v)) return -2; format_changed(s); return 1;
    case 3: if (!in(v, 0, 7)) return -2; set_bits(s->option_word, 8, 0xFF, v); return 1;
    // Stored inverted: value 0 sets bit 28 and value 1 clears it.
    case 4: if (!in(v, 0, 1)) return -2; set_bits(s->option_word, 28, 1, v == 0); return 1;
    case 5: if (!in(v, 0, 15)) return -2; set_bits(s->option_word, 16, 0xFF, v); return 1;
    case 6: if (!in(v, 0, 1)) return -2; set_bits(s->option_word, 24, 0xF, v); return 1;
    case 7:
      if (v == 0) apilog_release(s->api_log);
      else apilog_open(s->api_log, static_cast<std::uint32_t>(s->slot + 1), nullptr);
      return 1;
    case 8:
      // Once bit 0 is set it stays: a later value without it is ignored as a whole, yet answered
      // as accepted. The defaults cannot clear it either.
      if ((s->option_cp8 & 1) && !(v & 1)) return 1;
      s->option_cp8 = static_cast<std::uint16_t>(v);
      return 1;
    case 9: engine().library_options = static_cast<std::uint32_t>(v); return 1;
    case 10: s->format.binary_as_hex = static_cast<std::uint8_t>(v != 0); format_changed_at_refresh(s); return 1;
    case 11: if (!in(v, 0, 2)) return -2; s->option_cp11 = static_cast<std::uint8_t>(v); return 1;
    case 12: if (!in(v, 0, 2)) return -2; s->option_cp12 = static_cast<std::uint8_t>(v); return 1;
    case 13: set_bits(s->option_word, 30, 1, v != 0); return 1;
    case 14: s->format.justify_numbers_left = static_cast<std::uint8_t>(v != 0); format_changed_at_refresh(s); return 1;
    case 15: set_bits(s->option_word, 31, 1, v != 0); return 1;
    case 16: s->format.boolean_flags = static_cast<std::uint32_t>(v); format_changed_at_refresh(s); return 1;
    default: return -1;
  }
}

void control_params_defaults(SessionRecord* s) {
  static constexpr std::int32_t defaults[16] = {0, 0, 4, 0, 5, 1, 0, 458, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int n = 1; n <= 15; ++n) {
    // Parameter 9 belongs to the whole engine, so setting up one session must not reset it for the
    // others.
    if (n == 9) continue;
    const std::int32_t def = defaults[n - 1];
    const long item = 160 + n;
    const std::int32_t v = static_cast<std::int32_t>(env_get_number(static_cast<std::int16_t>(item), def));
    // A configured value that the setter refuses gives way to the built-in one: 8 for parameter 3
    // lies outside 0..7, so 4 is set.
    if (set_control_parameter(s, n, v) != 1) set_control_parameter(s, n, def);
  }
}

int set_error_control(SessionRecord* s, int n, std::int32_t v) {
  // Entry 0 is a filler, because parameter numbers start at 1 and index the table directly.
  static constexpr std::uint32_t flags[6] = {0, kErrCtlAll, kErrCtlDatabase, kErrCtlRuntime, kErrCtlConversion,
                                             kErrCtlPrivilege};
  if (n < 1 || n > 5) return -1;
  if (v) s->run_flags |= flags[n];
  else s->run_flags &= ~flags[n];
  return 1;
}

void error_control_defaults(SessionRecord* s) {
  s->run_flags &= ~(kErrCtlAll | kErrCtlDatabase | kErrCtlRuntime | kErrCtlConversion | kErrCtlPrivilege);
}

// Sets how values of one output type are delivered. The mode is read by output_format_item: 1
// leaves the value alone, 2 converts it to another type, 4 hands it to a procedure and 8 turns it
// into text.
int set_output_conversion(SessionRecord* s, int type, std::int32_t v, SymbolRecord* procedure) {
  if (type < 1 || type > 27) {
    raise_error(err::kUndefinedOutputType);
    return 1;
  }
  OutputConversion& c = s->conversion[type];
  if (procedure) {
    const NameNode* parameter = procedure->parameters;
    if (!parameter || parameter->next) {
      raise_error(err::kIncorrectParameterCount);
      return 1;
    }
    const TypeWord base = dal_base_type_words[type];
    // SC_GENERIC on either side fits everything; otherwise the parameter's type word must equal
    // the base word exactly, length and scale included.
    if (type_storage(parameter->word) != SC_GENERIC && type_storage(base) != SC_GENERIC && parameter->word != base) {
      raise_error(err::kConversionParameterType);
      return 1;
    }
    if (!(procedure->kind & (kSymProcedure | kSymFunction))) {
      raise_error(err::kIncorrectResultCount);
      return 1;
    }
    c = {4, 0, procedure};
    // Marks the procedure as used for a conversion, since the table now holds a bare pointer to it
    // that output_conversion_forget has to clear before the procedure goes.
    procedure->kind |= kSymConversion;
  } else if (v == 0) {
    c = {8, type_word_of(SC_VARCHAR, 0), nullptr};
  } else if (v == type) {
    c = {1, 0, nullptr};
  } else if (v >= 1 && v <= 27) {
    c = {2, dal_base_type_words[v], nullptr};
  } else {
    raise_error(err::kUndefinedOutputType);
  }
  return 1;
}

void output_conversion_forget(SessionRecord* s, const SymbolRecord* procedure) {
  // Mode 0 without a procedure makes later formatting deliver a plain copy of the value, and no
  // pointer to the procedure stays behind.
  for (OutputConversion& c : s->conversion)
    if (c.mode == 4 && c.procedure == procedure) c = {0, 0, nullptr};
}

void output_conversion_defaults(SessionRecord* s) {
  for (int t = 1; t <= 27; ++t) {
    // Long values are delivered in pieces and cursors as an id, so these go out unconverted; the
    // other types default to text.
    if (t == DAL_LONGCHAR || t == DAL_LONGBIN || t == DAL_CURSOR)
      s->conversion[t] = {1, 0, nullptr};
    else
      s->conversion[t] = {8, type_word_of(SC_VARCHAR, 0), nullptr};
  }
}

}  // namespace brenvox
