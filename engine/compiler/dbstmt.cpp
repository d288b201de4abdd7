// Statements on DBMS connections, databases and tables (OPEN, CLOSE, USE),
// the DESCRIBE lists, FETCH and DESELECT, the transaction statements, and
// the maintenance commands for the dataserver.
#include "engine/base/error_codes.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Stands in the attribute for the cursor name's stream offset when a DESCRIBE has no INTO clause.
constexpr std::uint16_t kCurrentCursor = 0xFFFF;
constexpr std::uint8_t kDescribeMode = 2;

void db_object_name() { compile_object_name(err::kIdentifierExpected); }

// [AS] USER value [[WITH] PASSWORD value]
void user_clause() {
  // The clause may begin with AS or straight with USER. Once either is seen, USER and its value
  // are required; the PASSWORD part works the same way with WITH.
  if (!current_is(tok::kAs) && !current_is(tok::kUser)) return;
  accept_if(tok::kAs);
  compile_expect(tok::kUser);
  compile_condition();
  if (!current_is(tok::kWith) && !current_is(tok::kPassword)) return;
  accept_if(tok::kWith);
  compile_expect(tok::kPassword);
  compile_condition();
}

// [IN] LOCATION value
void location_value() {
  if (!current_is(tok::kIn) && !current_is(tok::kLocation)) return;
  accept_if(tok::kIn);
  compile_expect(tok::kLocation);
  compile_condition();
}

// FOR [PROTECTED | SHARED | EXCLUSIVE] then one of the given modes.
void sharing_clause(bool import) {
  if (!accept_if(tok::kFor)) return;
  // At most one of the three words is taken, and FOR may also be followed directly by a mode. With
  // import set, IMPORT can take the place of UPDATE or READONLY; with no mode word at all the
  // clause still ends without an error.
  if (!accept_if(tok::kProtected) && !accept_if(tok::kShared)) accept_if(tok::kExclusive);
  if (import && accept_secondary(sec::kImport)) return;
  if (!accept_if(tok::kUpdate)) accept_if(tok::kReadonly);
}

void compile_open_database() {
  compile_expect(tok::kDatabase);
  const LexerToken& t = current_token();
  if (token_starts_operand_not_clause(t.kind, t.sub)) compile_database_name();
  if (accept_if(tok::kAlias)) compile_name(tok::kName);
  location_value();
  user_clause();
  sharing_clause(false);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kOpenDatabase);
}

void compile_open_table() {
  compile_expect(tok::kTable);
  compile_qualified_name();
  sharing_clause(true);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kOpenTable);
}

// A brand name, or a value; in record mode LOCAL makes it a client value.
void open_dbms_name() {
  // The LOCAL test comes first because secondary keywords can also be names, and then LOCAL itself
  // would be taken as the brand name. When a name is possible it wins over a value.
  const LexerToken& t = current_token();
  if (record_mode() && current_secondary(sec::kLocal))
    compile_condition();
  else if (token_can_be_name(t.kind))
    compile_name(tok::kName);
  else if (token_starts_operand(t.kind))
    compile_condition();
  else
    compile_syntax_error(err::kDbmsNameExpected);
}

void compile_into_clause(std::uint16_t& cursor_offset) {
  // compile_name answers where the name token starts in the stream, so the node points at the name
  // inside its own tokens. Without INTO the caller's default stays as it is.
  if (accept_if(tok::kInto)) cursor_offset = static_cast<std::uint16_t>(compile_name(tok::kName));
  compile_expect(tok::kSemicolon);
}

// The DESCRIBE forms share this ending: it reads INTO and the semicolon, then packs the cursor's
// position and the mode into one attribute.
void emit_describe(std::uint8_t kind, std::uint8_t opcode) {
  std::uint16_t cursor_offset = kCurrentCursor;
  compile_into_clause(cursor_offset);
  emit_node_expr(kind, attribute_pair(cursor_offset, kDescribeMode), opcode);
}

// [[OF] object-name] unless INTO or ";" follows.
void optional_of_object() {
  if (current_is(tok::kInto) || current_is(tok::kSemicolon)) return;
  accept_if(tok::kOf);
  compile_object_name(err::kDatabaseAliasExpected);
}

void database_with_locations(bool backup) {
  compile_expect(tok::kDatabase);
  compile_database_name();
  unsigned locations = 0;
  compile_location_clause(locations);
  compile_location_clause(locations);
  unsigned options = 0;
  if (backup)
    while (compile_backup_option(locations, options)) {
    }
}

// The caller picks the opcode; CLOSE, BACKUP, CHECK and REORG have this same form, TABLE, a name
// and a semicolon.
void table_command(std::uint8_t opcode) {
  compile_expect(tok::kTable);
  compile_qualified_name();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, opcode);
}

}  // namespace

void compile_open() {
  compile_expect(tok::kOpen);
  // A true answer ends the statement here, so nothing more may be read or emitted for it.
  if (sql_try_server_call()) return;
  if (current_is(tok::kTable)) return compile_open_table();
  if (current_is(tok::kDatabase)) return compile_open_database();
  // TABLE and DATABASE have been tested by now, so this token must name the DBMS. DATABASE may
  // come after it, as in OPEN name DATABASE, and goes to the same function as without the name.
  open_dbms_name();
  if (current_is(tok::kDatabase)) return compile_open_database();
  if (!current_is(tok::kDbms)) return compile_syntax_error(err::kIncorrectSyntax);
  compile_accept();
  user_clause();
  if (accept_if(tok::kOption)) compile_condition();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kOpenDbms);
}

void compile_close() {
  compile_expect(tok::kClose);
  if (sql_try_server_call()) return;
  if (current_is(tok::kDatabase)) return compile_close_database();
  if (current_is(tok::kTable)) return table_command(op::kCloseTable);
  compile_close_dbms();
}

void compile_use() {
  compile_expect(tok::kUse);
  if (sql_try_server_call()) return;
  if (accept_if(tok::kDatabase)) {
    compile_object_name(err::kDatabaseAliasExpected);
    compile_expect(tok::kSemicolon);
    emit_node_expr(node::kDatabase, 0, op::kUseDatabase);
  } else if (accept_if(tok::kLocation)) {
    compile_condition();
    compile_expect(tok::kSemicolon);
    // This form gives a kDiscard node without an opcode, unlike the other two.
    emit_node(node::kDiscard);
  } else {
    compile_dbms_name();
    compile_expect(tok::kDbms);
    compile_expect(tok::kSemicolon);
    emit_node_expr(node::kDatabase, 0, op::kUseDbms);
  }
}

void compile_describe() {
  compile_expect(tok::kDescribe);
  if (sql_try_server_call()) return;
  // A failed accept leaves the token in place, so t still describes the current token when it is
  // tested for LINKSETS and TABLES further down.
  const LexerToken& t = current_token();
  if (accept_secondary(sec::kPrivileges)) {
    optional_of_object();
    return emit_describe(node::kSql, op::kDescribePrivileges);
  }
  if (current_secondary(sec::kColumn)) {
    compile_accept();
    compile_expect(tok::kSecondary, sec::kPrivileges);
    accept_if(tok::kOf);
    compile_qualified_name();
    return emit_describe(node::kSql, op::kDescribeColumnPrivileges);
  }
  if (accept_secondary(sec::kZones)) return emit_describe(node::kSql, op::kDescribePrivileges);
  if (accept_if(tok::kOpen)) {
    if (accept_if(tok::kDatabases)) return emit_describe(node::kDatabase, op::kDescribeOpenDatabases);
    if (accept_if(tok::kDbms)) return emit_describe(node::kDatabase, op::kDescribeOpenDbms);
    return compile_syntax_error(err::kIncorrectSyntax);
  }
  if (accept_if(tok::kDbms)) return emit_describe(node::kDatabase, op::kDescribeDbms);
  if (accept_if(tok::kColumns)) {
    accept_if(tok::kOf);
    compile_qualified_name();
    return emit_describe(node::kSql, op::kDescribeColumns);
  }
  if (t.kind == tok::kLinksets || t.kind == tok::kTables) {
    // Chosen before compile_accept, which may read the next token into the record that t refers
    // to.
    std::uint8_t opcode = t.kind == tok::kTables ? op::kDescribeTables : op::kDescribeLinksets;
    compile_accept();
    optional_of_object();
    return emit_describe(node::kSql, opcode);
  }
  // What is left is DATABASES, with an optional DBMS name in front of it.
  if (!current_is(tok::kDatabases)) compile_dbms_name();
  compile_expect(tok::kDatabases);
  location_value();
  emit_describe(node::kSql, op::kDescribeDatabases);
}

void compile_fetch() {
  compile_expect(tok::kFetch);
  switch (current_token().kind) {
    case tok::kFirst: case tok::kAbsolute: case tok::kLast: case tok::kNext:
    case tok::kPrevious: case tok::kRelative:
      sql_fetch_position();
      break;
    default:
      break;
  }
  if (accept_if(tok::kOf)) compile_name(tok::kName);
  compile_expect(tok::kSemicolon);
  // In record mode compile_take_stream answers null, and the enclosing statement keeps the tokens.
  emit_node_stream(op::kFetch, compile_take_stream());
}

void compile_deselect() {
  compile_expect(tok::kDeselect);
  if (token_can_be_name(current_token().kind)) compile_name(tok::kName);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kDeselect);
}

// BEGIN, COMMIT and ROLLBACK all arrive with their keyword as the current token; it is accepted
// whatever it is, and the opcode tells them apart.
void compile_transaction(std::uint8_t opcode) {
  compile_accept();
  sql_transaction_tail();
  emit_node_expr(node::kDatabase, 0, opcode);
}

void compile_drop() {
  compile_accept();
  if (sql_try_server_call()) return;
  if (accept_if(tok::kDatabase)) {
    compile_database_name();
    compile_expect(tok::kSemicolon);
    // DROP DATABASE goes out as a kRemote node with opcode 0, as the maintenance commands on
    // databases do.
    emit_node_expr(node::kRemote, 0, 0);
  } else if (current_is(tok::kGroup)) {
    compile_drop_group();
  } else {
    ddl_drop_objects(object_kind_code());
  }
}

void compile_maintenance() {
  const LexerToken& t = current_token();
  // Copied because compile_accept moves on and t may then hold the next token.
  std::uint8_t word = t.sub;
  compile_accept();
  if (sql_try_server_call()) return;
  // After this test BACKUP is known to stand before DATABASE, so the shared path below needs no
  // further check for it.
  if (word == sec::kBackup && !current_is(tok::kDatabase)) {
    if (current_is(tok::kTable)) return table_command(op::kBackupTable);
    return compile_syntax_error(err::kIncorrectSyntax);
  }
  if (word == sec::kCheck) return table_command(op::kCheckTable);
  if (word == sec::kReorg) return table_command(op::kReorg);
  if (word == sec::kMount || word == sec::kBackup) {
    database_with_locations(word == sec::kBackup);
  } else {
    compile_expect(tok::kDatabase);
    compile_database_name();
    unsigned options = 0;
    // Options are read until compile_restore_option answers false; UNMOUNT takes none.
    if (word == sec::kRestore)
      while (compile_restore_option(options)) {
      }
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kRemote, 0, 0);
}

void compile_suppress_index() {
  compile_accept();
  compile_expect(tok::kSecondary, sec::kIndex);
  db_object_name();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kSuppressIndex);
}

void compile_rename() {
  compile_accept();
  if (sql_try_server_call()) return;
  // The answered code is not used, as one opcode serves each kind of object.
  object_kind_code();
  compile_qualified_name();
  compile_expect(tok::kSecondary, sec::kTo);
  db_object_name();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kRename);
}

}  // namespace brenvox
