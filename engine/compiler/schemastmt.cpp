// Data definition (CREATE of every object kind, DROP of object lists, ALTER
// of users and tables), the SERVER and TRANSACTION statements and EXECUTE.
#include "engine/base/error_codes.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Stored as the opcode of an execute node; compile_execute chooses among them.
constexpr std::uint8_t kExecuteFile = 0, kExecuteText = 1, kExecuteFrom = 2;
// Goes into the flag byte of the attribute pair that sql_server_statement builds.
constexpr std::uint8_t kModeWhole = 2;

void object_name() { compile_object_name(err::kIdentifierExpected); }

void optional_null() {
  // NOT is consumed only when NULL follows it, so a NOT that belongs to something else stays for
  // the caller.
  if (current_is(tok::kNot) && compile_peek_is(tok::kNull)) compile_accept();
  accept_if(tok::kNull);
}

// A qualified name can open with a colon or an arrow as well as with a name, so testing for a name
// alone would miss some.
bool starts_qualified_name() {
  const LexerToken& t = current_token();
  return token_can_be_name(t.kind) || t.kind == tok::kColon || t.kind == tok::kArrow;
}

// A qualified domain name or a data type in its column form.
void domain_or_type() {
  if (token_is_type_keyword(current_token().kind))
    compile_type_spec(0);
  else
    compile_qualified_name();
}

// A column's name and shape: a composite of the named columns with an
// optional domain, or a domain or type. True for a composite.
bool column_shape() {
  object_name();
  if (!current_is(tok::kLParen)) {
    domain_or_type();
    return false;
  }
  compile_name_list();
  // The domain after a composite is optional, so the next token decides without being consumed.
  if (starts_qualified_name()) compile_qualified_name();
  return true;
}

// A column of CREATE TABLE: its shape, then [NOT] NULL.
void column_definition() {
  // The result is ignored: in CREATE TABLE a composite may carry [NOT] NULL too, unlike a column
  // added by ALTER TABLE.
  column_shape();
  optional_null();
}

void ddl_table_definition() {
  compile_expect(tok::kLParen);
  compile_comma_list([&] { column_definition(); });
  compile_expect(tok::kRParen);
}

// object ["!" object] "." object ["." object]
void ddl_column_ref() {
  // The shortest form is "b.c"; "a!b.c.d" takes both optional parts.
  object_name();
  if (accept_if(tok::kBang)) object_name();
  compile_expect(tok::kDot);
  object_name();
  if (accept_if(tok::kDot)) object_name();
}

// Builds the node for definitions that keep their source text beside the code stream. The node's
// kind owns both operands and frees them. The text comes from the capture that
// ddl_create_statement opened, so this must run before ddl_capture_end. Callers invoke it ahead of
// accepting the semicolon, which keeps that token out of the stream taken here.
void ddl_emit_with_text(std::uint8_t opcode) {
  std::uint8_t* stream = compile_take_stream();
  char* text = record_mode() ? nullptr : ddl_statement_text();
  StatementNode* n = emit_node_owned(node::kSourceStatement, as_operand(stream), as_operand(text));
  n->opcode = opcode;
}

void ddl_default_value() {
  compile_expect(tok::kAs);
  // The special words are tried first; whatever is left is compiled as an ordinary condition.
  if (accept_if(tok::kUser) || accept_secondary(sec::kNow)) return;
  if (accept_secondary(sec::kSerial)) return compile_qualified_name();
  compile_condition();
}

void ddl_create_default() {
  compile_expect(tok::kDefault);
  compile_qualified_name();
  compile_expect(tok::kSecondary, sec::kOn);
  if (accept_secondary(sec::kDomain)) {
    compile_qualified_name();
  } else {
    // COLUMN may be omitted, so a target without DOMAIN is read as a column reference.
    accept_secondary(sec::kColumn);
    ddl_column_ref();
  }
  ddl_default_value();
  ddl_emit_with_text(op::kCreateDefault);
  compile_expect(tok::kSemicolon);
}

void ddl_key_action() {
  if (accept_secondary(sec::kCascade) || accept_secondary(sec::kRestrict)) return;
  // SET followed by neither NULL nor DEFAULT falls through to the same error as an unknown action.
  if (accept_if(tok::kSet)) {
    if (accept_if(tok::kNull) || accept_if(tok::kDefault)) return;
  }
  compile_syntax_error(err::kIncorrectSyntax);
}

void ddl_create_key() {
  // Has to be read now, because the word is consumed below. UNIQUE stands alone, while the other
  // three must be followed by KEY.
  bool foreign = current_secondary(sec::kForeign);
  if (!accept_secondary(sec::kUnique)) {
    compile_accept();  // PRIMARY, CANDIDATE or FOREIGN
    compile_expect(tok::kSecondary, sec::kKey);
  }
  compile_qualified_name();
  compile_expect(tok::kSecondary, sec::kOn);
  accept_secondary(sec::kColumn);
  ddl_column_ref();
  if (!foreign) {
    compile_expect(tok::kSemicolon);
  } else {
    if (accept_secondary(sec::kReferences)) {
      compile_comma_list([&] { compile_qualified_name(); });
    }
    bool on_update = false, on_delete = false;
    while (current_secondary(sec::kOn) && !compile_failed()) {
      compile_accept();
      // Points at the flag of the clause found, or is null when neither UPDATE nor DELETE follows
      // ON. In "ON DELETE CASCADE ON DELETE RESTRICT" the second clause finds on_delete already
      // set and is reported as a repetition.
      bool* seen = current_is(tok::kUpdate) ? &on_update
                   : current_is(tok::kDelete) ? &on_delete
                                              : nullptr;
      if (seen == nullptr || *seen) {
        compile_syntax_error(seen == nullptr ? err::kIncorrectSyntax : err::kIllegalRepetition);
        break;
      }
      *seen = true;
      compile_accept();
      ddl_key_action();
    }
  }
  emit_node_expr(node::kSql, 0, op::kCreateKey);
}

void ddl_collation_options() {
  // One bit per option: 1 for NORMAL, 2 for CASE INSENSITIVE, 4 for IGNORE DIACRITICAL MARKS.
  // After "NORMAL, CASE INSENSITIVE" seen is 3, so another NORMAL matches bit 1 and is an error.
  unsigned seen = 0;
  for (;;) {
    unsigned bit = current_secondary(sec::kNormal) ? 1 : current_is(tok::kCase) ? 2
                   : current_secondary(sec::kIgnore)                           ? 4
                                                                               : 0;
    if (bit == 0) return;
    if (seen & bit) return compile_error(err::kCollationRepeated, current_token().line);
    seen |= bit;
    compile_accept();
    if (bit == 2) {
      compile_expect(tok::kSecondary, sec::kInsensitive);
    } else if (bit == 4) {
      compile_expect(tok::kSecondary, sec::kDiacritical);
      compile_expect(tok::kSecondary, sec::kMarks);
    }
    if (!current_is(tok::kComma) || compile_failed()) return;
    // The comma may instead separate this option from the next domain option. In "ORDER AS NORMAL,
    // NOT NULL" it is left in place, and ddl_domain_options accepts it and goes on with NOT NULL.
    if (!compile_peek_is(tok::kSecondary, sec::kNormal) && !compile_peek_is(tok::kCase) &&
        !compile_peek_is(tok::kSecondary, sec::kIgnore))
      return;
    compile_accept();
  }
}

// ORDER followed by [NOT] APPLICABLE, AS COLLATING SEQUENCE name, or AS
// ordering options.
void order_option() {
  compile_accept();
  if (accept_secondary(sec::kApplicable)) return;
  if (accept_if(tok::kNot)) return compile_expect(tok::kSecondary, sec::kApplicable);
  if (accept_if(tok::kAs)) {
    if (accept_secondary(sec::kCollating)) {
      compile_expect(tok::kSecondary, sec::kSequence);
      return compile_qualified_name();
    }
    // Checked before the call because ddl_collation_options returns silently when it finds no
    // option, and AS with nothing valid behind it has to reach the error below.
    if (current_secondary(sec::kNormal) || current_is(tok::kCase) ||
        current_secondary(sec::kIgnore))
      return ddl_collation_options();
  }
  compile_error(err::kOrderSpecExpected, current_token().line);
}

void ddl_domain_options() {
  constexpr unsigned kNull = 1, kArithmetic = 2, kOrder = 4;
  // Options may come in any order, with or without commas between them, but each at most once.
  // NULL and NOT NULL share a bit, so giving both is a repetition. The first token that starts no
  // option ends the loop and stays for the caller.
  unsigned seen = 0;
  while (!compile_failed()) {
    if (current_is(tok::kComma)) compile_accept();
    unsigned bit = current_is(tok::kNot) || current_is(tok::kNull) ? kNull
                   : current_secondary(sec::kArithmetic)           ? kArithmetic
                   : current_is(tok::kOrder)                       ? kOrder
                                                                   : 0;
    if (bit == 0) return;
    if (seen & bit) return compile_syntax_error(err::kIllegalRepetition);
    seen |= bit;
    if (bit == kNull) {
      accept_if(tok::kNot);
      compile_expect(tok::kNull);
    } else if (bit == kArithmetic) {
      compile_accept();
      accept_if(tok::kNot);
      compile_expect(tok::kSecondary, sec::kApplicable);
    } else {
      order_option();
    }
  }
}

void ddl_composite_domain() {
  compile_accept();  // (
  domain_or_type();
  // Demanding the comma before the list starts means a composite domain has at least two parts.
  compile_expect(tok::kComma);
  compile_comma_list([&] { domain_or_type(); });
  compile_expect(tok::kRParen);
}

void ddl_create_domain() {
  accept_secondary(sec::kPrimary);
  compile_expect(tok::kSecondary, sec::kDomain);
  compile_qualified_name();
  // A composite domain ends at its parenthesis; NULL, ARITHMETIC and ORDER options are read just
  // for a domain with a single type.
  if (current_is(tok::kLParen)) {
    ddl_composite_domain();
  } else {
    compile_type_spec(0);
    ddl_domain_options();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kCreateDomain);
}

void ddl_create_index() {
  compile_accept();  // INDEX
  bool zero = false, null = false;
  // The loop condition consumes SUPPRESS, so ZERO and NULL each need their own: "SUPPRESS ZERO
  // SUPPRESS NULL". Each may appear once.
  while (accept_secondary(sec::kSuppress) && !compile_failed()) {
    bool* seen = current_secondary(sec::kZero) ? &zero : current_is(tok::kNull) ? &null : nullptr;
    if (seen == nullptr) return compile_syntax_error(err::kIncorrectSyntax);
    if (*seen) return compile_syntax_error(err::kIllegalRepetition);
    *seen = true;
    compile_accept();
  }
  compile_qualified_name();
  compile_expect(tok::kSecondary, sec::kOn);
  bool table = accept_if(tok::kTable);
  bool domain = !table && accept_secondary(sec::kDomain);
  compile_qualified_name();
  // The column list is required after TABLE, optional when neither TABLE nor DOMAIN was written,
  // and not read after DOMAIN.
  if (table || (!domain && current_is(tok::kLParen))) compile_name_list();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kCreateIndex);
}

void ddl_create_rule() {
  compile_accept();  // RULE
  compile_qualified_name();
  compile_expect(tok::kSecondary, sec::kOn);
  if (!accept_if(tok::kTable)) accept_secondary(sec::kDomain);
  compile_qualified_name();
  // Either AS or CHECK has to introduce the condition. Leaving here emits no rule node.
  if (!accept_if(tok::kAs) && !accept_secondary(sec::kCheck))
    return compile_syntax_error(err::kIncorrectSyntax);
  sql_search_condition(0);
  ddl_emit_with_text(op::kCreateRule);
  compile_expect(tok::kSemicolon);
}

void ddl_create_view() {
  compile_accept();  // VIEW
  compile_qualified_name();
  if (current_is(tok::kLParen)) compile_name_list();
  compile_expect(tok::kAs);
  sql_subquery(0);
  // Read before the node is emitted, so that WITH CHECK OPTION is part of the stream the view
  // keeps.
  if (accept_if(tok::kWith)) {
    compile_expect(tok::kSecondary, sec::kCheck);
    compile_expect(tok::kOption);
  }
  ddl_emit_with_text(op::kCreateView);
  compile_expect(tok::kSemicolon);
}

void collating_item() {
  // An opening parenthesis is taken as a group, never as the start of an expression. In "(a, (b,
  // c), d)" the sequence has three items, the middle one a group of two.
  if (!accept_if(tok::kLParen)) return compile_condition();
  compile_comma_list([&] { compile_condition(); });
  compile_expect(tok::kRParen);
}

void ddl_create_variable() {
  if (accept_secondary(sec::kCollating)) {
    compile_expect(tok::kSecondary, sec::kSequence);
    accept_secondary(sec::kVariable);
    compile_qualified_name();
    compile_expect(tok::kAssign);
    compile_expect(tok::kLParen);
    compile_comma_list([&] { collating_item(); });
    compile_expect(tok::kRParen);
  } else {
    // VARIABLE may follow COUNTER or be left out. Without COUNTER the current token must be
    // VARIABLE, which ddl_create_kind has checked before calling. The type comes ahead of the name
    // here, and the initial value is optional, whereas a collating sequence must have its list.
    if (accept_secondary(sec::kCounter))
      accept_secondary(sec::kVariable);
    else
      compile_accept();  // VARIABLE
    compile_type_spec(0);
    compile_qualified_name();
    if (accept_if(tok::kAssign)) compile_condition();
  }
  ddl_emit_with_text(op::kCreateVariable);
  compile_expect(tok::kSemicolon);
}

// Chooses the definition from the word after CREATE, which the caller has already accepted. An
// unknown word is a syntax error and yields no node.
void ddl_create_kind() {
  const LexerToken& t = current_token();
  if (t.kind == tok::kDatabase) {
    compile_accept();
    compile_database_name();
    // Two location clauses may follow the name; the same variable is passed to both calls.
    unsigned locations = 0;
    compile_location_clause(locations);
    compile_location_clause(locations);
    compile_expect(tok::kSemicolon);
    // Creating a database becomes a remote node with opcode 0, while the table and group branches
    // emit SQL nodes.
    emit_node_expr(node::kRemote, 0, 0);
  } else if (t.kind == tok::kTable || current_secondary(sec::kVirtual)) {
    accept_secondary(sec::kVirtual);
    compile_expect(tok::kTable);
    compile_qualified_name();
    ddl_table_definition();
    // The semicolon after a table definition may be missing.
    accept_if(tok::kSemicolon);
    emit_node_expr(node::kSql, 0, op::kCreateTable);
  } else if (t.kind == tok::kDefault) {
    ddl_create_default();
  } else if (t.kind == tok::kGroup) {
    compile_accept();
    compile_comma_list([&] { compile_condition(); });
    compile_expect(tok::kSemicolon);
    emit_node_expr(node::kSql, 0, op::kCreateGroup);
  } else if (current_secondary(sec::kPrimary) && compile_peek_is(tok::kSecondary, sec::kDomain)) {
    // PRIMARY can begin a domain or a key, so this case with its lookahead has to be tested before
    // the key branch, which accepts PRIMARY by itself.
    ddl_create_domain();
  } else if (current_secondary(sec::kPrimary) || current_secondary(sec::kCandidate) ||
             current_secondary(sec::kForeign) || current_secondary(sec::kUnique)) {
    ddl_create_key();
  } else if (current_secondary(sec::kDomain)) {
    ddl_create_domain();
  } else if (current_secondary(sec::kIndex)) {
    ddl_create_index();
  } else if (current_secondary(sec::kRule)) {
    ddl_create_rule();
  } else if (current_secondary(sec::kView)) {
    ddl_create_view();
  } else if (current_secondary(sec::kCollating) || current_secondary(sec::kCounter) ||
             current_secondary(sec::kVariable)) {
    ddl_create_variable();
  } else {
    compile_syntax_error(err::kIncorrectSyntax);
  }
}

// RESTART's server location: [IN] LOCATION and up to three values, each of
// which may be left out.
void sql_location_clause() {
  if (!current_is(tok::kIn) && !current_is(tok::kLocation)) return;
  accept_if(tok::kIn);
  compile_expect(tok::kLocation);
  // Each round reads an optional value and then the comma leading to the next. With ", , x" the
  // first two rounds consume only their commas and the third compiles x. The third round returns
  // without looking for a comma.
  for (int i = 0; i < 3 && !compile_failed(); ++i) {
    if (token_starts_expression(current_token().kind)) compile_condition();
    if (i == 2 || !accept_if(tok::kComma)) return;
  }
}

void condition_list() {
  compile_comma_list([&] { compile_condition(); });
}

}  // namespace

void ddl_create_statement() {
  // CREATE followed by a parenthesis is a server call, not a definition.
  if (compile_peek_is(tok::kLParen)) return sql_server_call();
  // Starts before CREATE is accepted, since it needs the text of both CREATE and the word after
  // it, which is still the lookahead token. The capture must stay open while ddl_create_kind runs,
  // as ddl_emit_with_text reads from it.
  ddl_capture_begin(current_token().text, compile_state().lookahead1->text);
  compile_accept();
  ddl_create_kind();
  ddl_capture_end();
}

void ddl_drop_objects(std::uint8_t opcode) {
  // Every name gets its own node with the same opcode, so a list of two names emits two nodes.
  // Restarting the stream on each round keeps the earlier names and the comma out of the next
  // node.
  for (;;) {
    compile_stream_restart();
    compile_qualified_name();
    emit_node_expr(node::kSql, 0, opcode);
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  accept_if(tok::kSemicolon);
}

void ddl_alter_statement() {
  compile_accept();
  if (sql_try_server_call()) return;
  if (current_is(tok::kUser) || current_secondary(sec::kCreator) ||
      current_is(tok::kPassword) || current_secondary(sec::kAbort)) {
    // Without USER the first round reads options with no user name before them. After a comma the
    // flag is set, so later rounds start with a name in either form.
    bool user = accept_if(tok::kUser);
    for (;;) {
      if (user) compile_condition();
      unsigned flags = 0;
      // A false result ends the statement without a node.
      if (!compile_user_options(flags)) return;
      // Naming a user without giving one option is an error.
      if (!(flags & kUserHadOptions))
        return compile_error(err::kUserParameterExpected, current_token().line);
      if (!current_is(tok::kComma) || compile_failed()) break;
      compile_accept();
      user = true;
    }
    compile_expect(tok::kSemicolon);
    emit_node_expr(node::kSql, 0, op::kAlterUser);
    return;
  }
  compile_expect(tok::kTable);
  compile_qualified_name();
  // ADD and APPEND are handled alike, and the word COLUMN may be omitted in all three forms of the
  // change.
  if (accept_secondary(sec::kAdd) || accept_secondary(sec::kAppend)) {
    accept_secondary(sec::kColumn);
    // An added composite takes no [NOT] NULL.
    if (!column_shape()) optional_null();
  } else if (accept_secondary(sec::kDrop)) {
    accept_secondary(sec::kColumn);
    object_name();
  } else if (accept_secondary(sec::kRename)) {
    accept_secondary(sec::kColumn);
    object_name();
    compile_expect(tok::kSecondary, sec::kTo);
    object_name();
  } else {
    return compile_syntax_error(err::kIncorrectSyntax);
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kAlterTable);
}

void sql_server_statement(bool is_server) {
  compile_accept();
  if (sql_try_server_call()) return;
  // Both stay 0 except for DOWN and ERROR, the forms that can store into a variable.
  std::uint16_t cursor_offset = 0;
  std::uint8_t mode = 0;
  const LexerToken& t = current_token();
  if (current_secondary(sec::kCheckpoint) || current_secondary(sec::kCrash)) {
    compile_accept();
  } else if (accept_secondary(sec::kComment)) {
    compile_condition();
  } else if (current_secondary(sec::kDown) || current_secondary(sec::kError)) {
    // Remembered before the word is accepted, because DOWN is followed by one more word and ERROR
    // is not.
    bool down = current_secondary(sec::kDown);
    compile_accept();
    if (down) compile_accept();  // the word after DOWN
    // The value compile_name returns is narrowed to 16 bits to fit the low half of the attribute
    // pair. Without INTO the offset stays 0.
    if (accept_if(tok::kInto)) cursor_offset = static_cast<std::uint16_t>(compile_name(tok::kName));
    mode = kModeWhole;
  } else if (accept_secondary(sec::kRestart)) {
    // COLD and PARTIAL exclude each other, and both may be missing.
    if (!accept_secondary(sec::kCold)) accept_secondary(sec::kPartial);
    if (accept_secondary(sec::kWithout)) condition_list();
    sql_location_clause();
  } else if (accept_secondary(sec::kRestore)) {
    // Locations and options belong to the SERVER form; for TRANSACTION nothing but the semicolon
    // may follow RESTORE.
    if (is_server) {
      sql_location_clause();
      unsigned options = 0;
      // The body is empty because the call itself consumes an option; the loop ends when it
      // returns false.
      while (compile_restore_option(options)) {
      }
    }
  } else if (accept_secondary(sec::kShutdown)) {
    // COMMENT is ruled out first so that it is not compiled as the optional value. A comment is
    // then accepted for SERVER only.
    if (!current_secondary(sec::kComment) && token_starts_expression(current_token().kind))
      compile_condition();
    if (is_server && accept_secondary(sec::kComment)) compile_condition();
  } else if (is_server && t.kind == tok::kTimeType) {
    compile_accept();
    if (accept_if(tok::kReturning)) compile_name(tok::kName);
  } else {
    return compile_syntax_error(err::kIncorrectSyntax);
  }
  compile_expect(tok::kSemicolon);
  // With offset 5 and mode 2 the operand is 5 + 2 * 65536 = 131077.
  emit_node_expr(node::kRemote, attribute_pair(cursor_offset, mode), 0);
}

void compile_execute() {
  compile_accept();
  if (sql_try_server_call()) return;
  // Text is the default, so the branches that compile a statement string leave the opcode as it
  // is; FILE and FROM replace it.
  std::uint8_t opcode = kExecuteText;
  if (accept_if(tok::kFile)) {
    compile_condition();
    if (current_is(tok::kIn) || current_is(tok::kLocation)) {
      accept_if(tok::kIn);
      compile_expect(tok::kLocation);
      compile_condition();
    }
    opcode = kExecuteFile;
  } else if (accept_if(tok::kFrom)) {
    compile_condition();
    opcode = kExecuteFrom;
  } else if (accept_if(tok::kExclusive)) {  // IMMEDIATE shares the kind
    compile_condition();
    // The database system is named after the text here, while in the plain form below IN comes
    // before it.
    if (accept_if(tok::kIn)) compile_dbms_name();
  } else if (current_is(tok::kProcedure)) {
    // EXECUTE PROCEDURE is recognised just to report that it is not implemented; no node is
    // emitted.
    return compile_error(err::kNotImplemented, current_token().line);
  } else {
    if (accept_if(tok::kIn)) compile_dbms_name();
    compile_condition();
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kExecute, 0, opcode);
}

}  // namespace brenvox
