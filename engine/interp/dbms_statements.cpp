// Opening, closing, choosing and listing DBMS connections from a program.
#include "engine/interp/dbms_statements.h"

#include <string.h>

#include <string>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/describe_statements.h"
#include "engine/interp/object_names.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/net/addressed_connection.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/dbms_list.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/text_util.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/row_layout.h"

namespace brenvox {
namespace {

// Runs the statements on a session's server connections and the lists that describe them. Opening
// parses its clauses, stores the user in the session and connects; closing and selecting resolve
// an optional operand through resolve_statement_connection and act on the result. The describing
// handlers first move the token pointer to INTO, then build a list and pass it to
// make_describe_cursor, which reads the cursor name from there. Errors are raised in the session,
// and the handlers return 0 whether or not they succeed.
constexpr std::size_t kFilterMax = 32;

bool names_equal(const char* a, const char* b) { return names_differ(a, b) == 0; }

// A text operand where NULL and empty mean "not given"; 0 after a raised
// conversion error.
int fetch_optional_text(std::string* out) {
  out->clear();
  ValueRecord* v = fetch_operand_value(1);
  if (!v) return 0;
  if (v->is_null()) return 1;
  // Anything but VARCHAR is converted through a copy, so the operand's own record is not the one
  // handed to the conversion.
  ValueRecord* text = v->storage() == SC_VARCHAR ? v : value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
  if (!text) return 0;
  // VARCHAR data starts with a two-byte length; the characters begin after it.
  if (!text->is_null()) out->assign(reinterpret_cast<const char*>(text->data()) + 2, counted_length(text->data()));
  text_pad_blanks(out->size(), reinterpret_cast<std::uint8_t*>(out->data()));
  value_release(text);
  return 1;
}

// Makes a keyword optional: a different token is left for the next step to read.
void skip_if(std::uint8_t kind) {
  if (current_token_kind() == kind) skip_token();
}

void dbms_skip_to_end() {
  while (current_token_kind() != tok::kEnd) skip_token();
}

// Up to the result cursor's INTO, where the rows' cursor is named.
void skip_to_into() {
  while (current_token_kind() != tok::kEnd && current_token_kind() != tok::kInto) skip_token();
}

// A system variable's text when it is not NULL, cut to max characters.
std::string system_text(const char* name, std::size_t max) {
  SymbolRecord* symbol = symbol_find(true, name);
  const ValueRecord* v = symbol ? symbol->value : nullptr;
  if (!v || v->is_null() || v->storage() != SC_VARCHAR) return {};
  std::string text(reinterpret_cast<const char*>(v->data()) + 2, counted_length(v->data()));
  // The text ends at its first zero byte: ten characters with a zero at index 4 become four. The
  // cut to max comes after that.
  text.resize(strnlen(text.c_str(), text.size()));
  if (text.size() > max) text.resize(max);
  return text;
}

// Hands the list to the statement's result cursor; an empty list gives a
// complete result without rows.
std::uintptr_t list_to_cursor(DbmsList&& list) {
  // Counted before anything is moved out of the list. An empty list leaves the block empty, which
  // is how the cursor is told that there are no rows.
  const bool empty = dbms_list_row_count(list) == 0;
  std::vector<std::uint8_t> block;
  if (!empty) block = std::move(list.block);
  make_describe_cursor(std::move(list.columns), list.row_length, true, std::move(block));
  return 0;
}

// Answers 0 like the handlers do, so that they can return its result directly.
std::uintptr_t out_of_memory() {
  raise_error(err::kOutOfMemory);
  return 0;
}

}  // namespace

DbmsConnection* resolve_statement_connection() {
  SessionRecord* s = current_session();
  const std::uint8_t kind = current_token_kind();
  const bool named = kind == tok::kName || kind == tok::kObjectName || kind == tok::kColumnName ||
                     kind == tok::kObjectPlaceholder || kind == tok::kValuePlaceholder;
  char name[kNameBuffer] = {};
  if (named && !fetch_name_operand_objname(name)) return nullptr;
  ErrorCode error = 0;
  // Null, not an empty name, tells addressed_connection that the statement named nothing.
  DbmsConnection* c = addressed_connection(s, named ? name : nullptr, &error);
  if (!c) {
    if (error == err::kUnknownBrand)
      raise_error_text(error, name);
    else
      raise_error(error);
  }
  return c;
}

std::uintptr_t exec_open_dbms() {
  SessionRecord* s = current_session();
  skip_token();  // OPEN
  char name[kNameBuffer] = {};
  // The name is mandatory here, so it is fetched without first testing the token kind.
  if (!fetch_name_operand_objname(name)) return 0;
  skip_if(tok::kDbms);
  char user[kNameBuffer] = {};
  std::string password, options;
  // Either word opens the clause and both may stand together: AS USER x, USER x and AS x are read
  // alike.
  if (current_token_kind() == tok::kAs || current_token_kind() == tok::kUser) {
    skip_if(tok::kAs);
    skip_if(tok::kUser);
    if (!fetch_user_name_operand(user)) return 0;
    // Tested only inside the user clause: a password without a user is not read and is passed over
    // by the skip to the end.
    if (current_token_kind() == tok::kWith || current_token_kind() == tok::kPassword) {
      skip_if(tok::kWith);
      skip_if(tok::kPassword);
      if (!fetch_optional_text(&password)) return 0;
    }
  }
  if (current_token_kind() == tok::kOption) {
    skip_token();
    if (!fetch_optional_text(&options)) return 0;
  }
  dbms_skip_to_end();

  // Opening the default brand under this naming mode is already satisfied by a current connection.
  // The test comes after the operands were read, so their errors are still raised.
  if (s->option_cp11 == kDbmsNamingDefaultBrand && names_equal(name, default_brand_name().c_str()) &&
      s->current_connection)
    return 0;
  // The pseudo name stands for what is already open, but only while its option bit is set;
  // otherwise it is connected to like another name.
  if ((s->option_cp8 & dbms_list_bit::kCurrentOpenPseudoName) && names_equal(name, kCurrentOpenDbmsName)) return 0;
  // The statement's user becomes the session's, also when the login fails.
  // The session keeps no password after its own login, so a statement
  // without one logs in without one.
  if (*user) str_copy_bounded(sizeof s->user, s->user, user);
  ErrorCode error = 0;
  // A failure for which dbms_connect sets no origin is reported with this one.
  std::int16_t origin = kOriginClient;
  const bool connected = dbms_connect(s, password.c_str(), name, options.empty() ? nullptr : options.c_str(), false,
                                      &error, &origin);
  // Must follow dbms_connect, which reads this buffer. explicit_bzero is used because a plain
  // memset on memory that is not read again may be optimized away.
  explicit_bzero(password.data(), password.size());
  if (!connected) {
    s->error.origin = origin;
    raise_error(error);
  }
  return 0;
}

std::uintptr_t exec_close_dbms() {
  skip_token();  // CLOSE
  // Without a name this closes the current connection; when none resolves, the error is already
  // raised and nothing is closed.
  if (DbmsConnection* c = resolve_statement_connection()) dbms_connection_close(current_session(), c);
  return 0;
}

std::uintptr_t exec_use_dbms() {
  skip_token();  // USE
  // Only the session's pointer changes, and a failed lookup keeps the previous connection.
  if (DbmsConnection* c = resolve_statement_connection()) current_session()->current_connection = c;
  return 0;
}

std::uintptr_t exec_describe_dbms() {
  SessionRecord* s = current_session();
  skip_to_into();
  const std::string protocol = system_text("$dbmsprotocol", kFilterMax);
  // A protocol filter forces the published list even under another naming mode; under lookup
  // naming that list is used with an empty filter too. The remaining case lists the known servers.
  if (s->option_cp11 == kDbmsNamingLookup || !protocol.empty()) {
    DbmsList list;
    if (!dbms_list_published_servers(&list, protocol, system_text("$dbmsbrand", kFilterMax), s->option_cp8))
      return out_of_memory();
    return list_to_cursor(std::move(list));
  }
  DbmsList list;
  if (!dbms_list_known_servers(&list, s->option_cp11, s->option_cp8)) return out_of_memory();
  return list_to_cursor(std::move(list));
}

std::uintptr_t exec_describe_open_dbms() {
  // Must come before the list is handed over, because the result cursor is named at the token
  // pointer.
  skip_to_into();
  DbmsList list;
  if (!dbms_list_open_connections(&list, current_session())) return out_of_memory();
  return list_to_cursor(std::move(list));
}

std::uintptr_t exec_describe_zones_or_privileges() {
  // Both statements share an opcode. Privileges are passed on before this handler skips a token,
  // so the other handler starts at the same place.
  if (!token_is(tok::kSecondary, sec::kZones)) return exec_describe_database_privileges();
  skip_to_into();
  // No dataserver here groups its servers into zones: one column, no rows.
  std::vector<ColumnDescriptor> columns(1);
  str_copy_bounded(sizeof columns[0].name, columns[0].name, "name");
  // Two bytes of length prefix plus the longest name.
  columns[0].type = type_word_of(SC_VARCHAR, kNameMax + 2);
  // Computed before the columns are moved into the cursor; it also fills in their offsets.
  const std::uint32_t row_length = compute_row_layout(1, columns.data());
  make_describe_cursor(std::move(columns), row_length, true, {});
  return 0;
}

}  // namespace brenvox
