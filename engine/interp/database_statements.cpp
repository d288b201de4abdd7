// Opening, closing and choosing a session's databases from a program.
#include "engine/interp/database_statements.h"

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/dictionary/session_databases.h"
#include "engine/interp/dbms_statements.h"
#include "engine/interp/object_names.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"

namespace brenvox {
namespace {

// Runs the statements that open, close and select a session's databases. The handlers read the
// code stream through the token pointer, so keywords must be skipped in statement order before an
// operand is fetched. Closing and selecting both go through statement_database, which turns an
// optional alias into an open entry and records it in the session, while opening resolves a
// connection first and then checks the alias. Failures are raised in the session and the handlers
// still return 0.
bool database_at_name_operand() {
  const std::uint8_t kind = current_token_kind();
  return kind == tok::kName || kind == tok::kObjectName || kind == tok::kColumnName ||
         kind == tok::kObjectPlaceholder || kind == tok::kValuePlaceholder;
}

void skip_to_end() {
  while (current_token_kind() != tok::kEnd) skip_token();
}

void raise_with_origin(ErrorCode error, std::int16_t origin) {
  // Stored before raising, so the session already holds the origin when raise_error runs.
  current_session()->error.origin = origin;
  raise_error(error);
}

}  // namespace

OpenDatabaseEntry* statement_database() {
  SessionRecord* s = current_session();
  OpenDatabaseEntry* entry = nullptr;
  // An alias that is given but unknown is an error; the current database is used only when no
  // operand stands here.
  if (database_at_name_operand()) {
    char alias[kNameBuffer] = {};
    if (!eval_name_operand(alias)) return nullptr;
    entry = find_database_by_alias(alias);
    if (!entry) raise_error_text(err::kDatabaseAliasUnknown, alias);
  } else {
    entry = s->current_database;
    if (!entry) raise_error(err::kNoDatabaseOpen);
  }
  // A failed lookup arrives here with a null entry and clears the statement database; a failed
  // operand evaluation returned earlier and left the old one.
  s->statement_database = entry;
  return entry;
}

std::uintptr_t exec_open_database() {
  SessionRecord* s = current_session();
  skip_token();  // OPEN
  DbmsConnection* c = resolve_statement_connection();
  if (!c) return 0;
  skip_token();  // DATABASE
  char name[kNameBuffer] = {}, alias[kNameBuffer] = {};
  if (database_at_name_operand() && !fetch_name_operand_varchar(name)) return 0;
  if (current_token_kind() == tok::kAlias) {
    skip_token();
    if (!eval_name_operand(alias)) return 0;
  } else {
    // The name doubles as the alias when no ALIAS follows, so only then is an empty name refused.
    if (!*name) return raise_error(err::kNameRequired), 0;
    str_copy_bounded(sizeof alias, alias, name);
  }
  if (!check_object_name(alias, err::kAliasNotIdentifier)) return 0;
  // Aliases are unique within a session, since lookups go by alias alone.
  if (find_database_by_alias(alias)) {
    s->statement_database = nullptr;
    raise_error_text(err::kAliasInUse, alias);
    return 0;
  }
  // Location, user and sharing clauses say nothing to a dataserver that
  // keeps its dictionary.
  skip_to_end();
  if (!c->has_dictionary) return raise_error(err::kNotImplemented), 0;
  std::int16_t origin = 0;
  if (const ErrorCode error = open_database_entry(c, name, alias, &origin)) raise_with_origin(error, origin);
  return 0;
}

std::uintptr_t exec_close_database() {
  SessionRecord* s = current_session();
  skip_token();  // CLOSE
  skip_token();  // DATABASE
  OpenDatabaseEntry* entry = statement_database();
  if (!entry) {
    // Needed because statement_database can fail without clearing the previous entry.
    s->statement_database = nullptr;
    return 0;
  }
  std::int16_t origin = 0;
  if (const ErrorCode error = close_database_entry(entry, &origin)) raise_with_origin(error, origin);
  return 0;
}

std::uintptr_t exec_use_database() {
  skip_token();  // USE
  skip_token();  // DATABASE
  if (OpenDatabaseEntry* entry = statement_database()) set_current_database(entry);
  return 0;
}

}  // namespace brenvox
