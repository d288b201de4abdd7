// Administrative statements: users and groups, privileges, comments, the
// closing of DBMS connections and databases, RECOVER DATABASE, and the
// location and option clauses of the server's database commands.
#include "engine/base/error_codes.h"
#include "engine/compiler/expr.h"
#include "engine/compiler/sqlcomp.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {


// Per-user option bits.
constexpr unsigned kOptCreator = 1, kOptPassword = 2, kOptAbort = 4;
// BACKUP and RESTORE option bits.
constexpr unsigned kOptIndex = 1, kOptReplace = 2, kOptFrom = 4, kOptPartial = 8;
constexpr unsigned kOptUntil = 16;

// An option keyword and its bit: a secondary keyword (sub given) or a
// token of its own.
struct OptionKeyword {
  std::uint8_t kind;
  // Compared only when kind is kSecondary; the other entries leave it 0.
  std::uint8_t sub;
  unsigned bit;
};

constexpr OptionKeyword kUserOptions[] = {
    {tok::kSecondary, sec::kCreator, kOptCreator}, {tok::kPassword, 0, kOptPassword}, {tok::kSecondary, sec::kAbort, kOptAbort}};
constexpr OptionKeyword kRestoreOptions[] = {
    {tok::kFrom, 0, kOptFrom}, {tok::kSecondary, sec::kPartial, kOptPartial}, {tok::kSecondary, sec::kUntil, kOptUntil}};

// The bit of the option that the current token names, 0 for none.
template <std::size_t N>
unsigned current_option(const OptionKeyword (&options)[N]) {
  for (const OptionKeyword& o : options)
    if (o.kind == tok::kSecondary ? current_secondary(o.sub) : current_is(o.kind)) return o.bit;
  return 0;
}

void object_name() { compile_object_name(err::kIdentifierExpected); }

void condition_list() {
  compile_comma_list([&] { compile_condition(); });
}

// Only looks at the token; the caller has to accept it.
bool command_privilege() {
  return current_secondary(sec::kResource) || current_secondary(sec::kDba) ||
         current_secondary(sec::kSa);
}

// ALL [PRIVILEGES] or privilege {"," privilege}.
void object_privileges() {
  if (accept_if(tok::kAll)) {
    accept_secondary(sec::kPrivileges);
    return;
  }
  compile_comma_list([&] { compile_privilege(); });
}

// A user or grantee: PUBLIC, which stands for the user "Public", or an
// expression.
void user_or_public() {
  if (!accept_secondary(sec::kPublic)) compile_condition();
}

void grantees() {
  for (;;) {
    user_or_public();
    // A failed compile ends the loop even at a comma, so no further grantee is read after an
    // error.
    if (!current_is(tok::kComma) || compile_failed()) return;
    compile_accept();
  }
}

// The repeated keyword is shown as the token after it.
int repeated_after_keyword() {
  compile_accept();
  compile_syntax_error(err::kIllegalRepetition);
  // compile_user_options returns this 0 unchanged as its own failure result.
  return 0;
}

}  // namespace

// Maps the object kind at the current token to its DROP opcode and steps over the token only if
// the kind is known. Any other token gives kDropObject and stays current, so the caller can read
// it as the object's name.
std::uint8_t object_kind_code() {
  const LexerToken& t = current_token();
  std::uint8_t code = op::kDropObject;
  if (t.kind == tok::kTable) {
    code = op::kDropTable;
  } else if (t.kind == tok::kDefault) {
    code = op::kDropDefault;
  } else if (t.kind == tok::kSecondary) {
    switch (t.sub) {
      case sec::kDomain: code = op::kDropDomain; break;
      case sec::kIndex: code = op::kDropIndex; break;
      case sec::kKey: code = op::kDropKey; break;
      case sec::kRule: code = op::kDropRule; break;
      case sec::kVariable: code = op::kDropVariable; break;
      case sec::kView: code = op::kDropView; break;
      default: break;
    }
  }
  if (code != op::kDropObject) compile_accept();
  return code;
}

// Accepts COMMENT ON, then COLUMN with a dotted name or an optional object kind with a name, then
// IS, an expression and a semicolon. A true result from sql_try_server_call ends the work here,
// before anything else is parsed or emitted.
void compile_comment() {
  compile_accept();
  if (sql_try_server_call()) return;
  compile_expect(tok::kSecondary, sec::kOn);
  if (accept_secondary(sec::kColumn)) {
    object_name();
    if (accept_if(tok::kBang)) object_name();
    compile_expect(tok::kDot);
    object_name();
  } else {
    // The opcode is dropped: the call serves only to step over an optional kind keyword, since the
    // statement is emitted as kComment in either case.
    object_kind_code();
    object_name();
    if (accept_if(tok::kBang)) object_name();
  }
  // Both forms share this last part. For a column, whose first dot is required, it allows a third
  // name, as in a.b.c.
  if (accept_if(tok::kDot)) object_name();
  compile_expect(tok::kIs);
  compile_condition();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kComment);
}

int compile_user_options(unsigned& flags) {
  // Starts empty for each user, so two users may each have a PASSWORD but one user may not have
  // two. The caller's flags instead last for the whole statement.
  unsigned given = 0;
  for (;;) {
    const unsigned bit = current_option(kUserOptions);
    if (bit == 0) break;
    if (given & bit) return repeated_after_keyword();
    given |= bit;
    compile_accept();
    if (bit == kOptCreator) {
      compile_name(tok::kName);
    } else {
      // ABORT needs a time-type token before its expression; PASSWORD is followed by the
      // expression directly.
      if (bit == kOptAbort) compile_expect(tok::kTimeType);
      compile_condition();
    }
    if (compile_failed()) return 0;
  }
  if (given != 0) flags |= kUserHadOptions;
  return 1;
}

// One parse serves two statements: a list of users with options, or a list of users TO a group.
// The opcode is settled only after the list, when the next token shows which one it is.
void compile_add_user() {
  compile_accept();
  if (sql_try_server_call()) return;
  compile_expect(tok::kUser);
  unsigned flags = 0;
  for (;;) {
    user_or_public();
    if (!compile_user_options(flags)) return;
    if (!current_is(tok::kComma) || compile_failed()) break;
    compile_accept();
  }
  std::uint8_t opcode = op::kAddUser;
  // Once any user in the list had options, TO is not taken here, and the semicolon expected below
  // turns it into a syntax error.
  if (current_secondary(sec::kTo) && !(flags & kUserHadOptions)) {
    compile_accept();
    compile_condition();
    opcode = op::kAddToGroup;
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, opcode);
}

void compile_remove_user() {
  compile_accept();
  if (sql_try_server_call()) return;
  compile_expect(tok::kUser);
  compile_comma_list([&] { user_or_public(); });
  std::uint8_t opcode = op::kRemoveUser;
  // FROM after the list changes the meaning from removing the users to taking them out of one
  // group.
  if (accept_if(tok::kFrom)) {
    compile_condition();
    opcode = op::kRemoveFromGroup;
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, opcode);
}

// Starts at GROUP itself, unlike the ADD and REMOVE forms, which first step over their own
// keyword.
void compile_drop_group() {
  compile_expect(tok::kGroup);
  condition_list();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kDropGroup);
}

void compile_privilege() {
  switch (current_token().kind) {
    case tok::kExecute: case tok::kSelect: case tok::kUpdate: case tok::kDelete:
    case tok::kInsert:
      compile_accept();
      return;
    default:
      if (accept_secondary(sec::kReference)) return;
      compile_syntax_error(err::kIncorrectSyntax);
  }
}

void compile_name_list() {
  if (!current_is(tok::kLParen)) return compile_syntax_error(err::kIncorrectSyntax);
  compile_accept();
  compile_comma_list([&] { object_name(); });
  compile_expect(tok::kRParen);
}

void compile_grant() {
  compile_accept();
  if (sql_try_server_call()) return;
  // Kept in a variable because the keyword is consumed next, while the check at WITH still depends
  // on it.
  bool command = command_privilege();
  if (command) {
    compile_accept();
  } else {
    object_privileges();
    compile_expect(tok::kSecondary, sec::kOn);
    compile_qualified_name();
    if (current_is(tok::kLParen)) compile_name_list();
  }
  compile_expect(tok::kSecondary, sec::kTo);
  grantees();
  if (current_is(tok::kWith)) {
    // Only object privileges can carry the grant option. Parsing goes on after the error, through
    // the rest of the clause.
    if (command) compile_error(err::kCommandGrantOption, current_token().line);
    compile_accept();
    compile_expect(tok::kSecondary, sec::kGrant);
    compile_expect(tok::kOption);
  }
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kGrant);
}

// Reads the same privilege part as compile_grant, but takes FROM in place of TO and has no WITH
// clause.
void compile_revoke() {
  compile_accept();
  if (sql_try_server_call()) return;
  if (command_privilege()) {
    compile_accept();
  } else {
    object_privileges();
    compile_expect(tok::kSecondary, sec::kOn);
    compile_qualified_name();
    if (current_is(tok::kLParen)) compile_name_list();
  }
  compile_expect(tok::kFrom);
  grantees();
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kSql, 0, op::kRevoke);
}

void compile_close_dbms() {
  // The name is optional: when DBMS is already the current token, nothing is read before it.
  if (!current_is(tok::kDbms)) {
    const LexerToken& t = current_token();
    // Names are tried before operands, so a token that could be either is taken as a name.
    if (token_can_be_name(t.kind))
      compile_name(tok::kName);
    else if (token_starts_operand(t.kind))
      compile_condition();
    else
      compile_syntax_error(err::kDbmsNameExpected);
  }
  compile_expect(tok::kDbms);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kCloseDbms);
}

void compile_close_database() {
  compile_expect(tok::kDatabase);
  if (!current_is(tok::kSemicolon)) compile_object_name(err::kDatabaseAliasExpected);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kDatabase, 0, op::kCloseDatabase);
}

void compile_recover() {
  compile_accept();
  if (sql_try_server_call()) return;
  compile_expect(tok::kDatabase);
  const LexerToken& t = current_token();
  if (token_starts_operand_not_clause(t.kind, t.sub)) {
    if (token_can_be_name(t.kind))
      compile_name(tok::kName);
    else
      compile_condition();
  } else {
    compile_syntax_error(err::kDatabaseNameExpected);
  }
  // Takes COLD or PARTIAL but not both; a second one would meet the expected semicolon and fail.
  if (!accept_secondary(sec::kCold)) accept_secondary(sec::kPartial);
  compile_expect(tok::kSemicolon);
  emit_node_expr(node::kRemote, 0, 0);
}

// Reads at most one clause and does nothing at any other token. The caller must pass the same
// locations word for the whole statement, as repeats are found through its bits.
void compile_location_clause(unsigned& locations) {
  const LexerToken& t = current_token();
  if (!token_is_location_clause(t.kind, t.sub)) return;
  bool data = current_secondary(sec::kData), index = current_secondary(sec::kIndex);
  // A clause without DATA or INDEX stands for both, so it is refused after any earlier clause and
  // blocks any later one. DATA followed by INDEX is fine, as each checks only its own bit.
  bool refused = data    ? (locations & kLocationData) != 0
                 : index ? (locations & kLocationIndex) != 0
                         : locations != 0;
  if (refused) return compile_syntax_error(err::kIllegalRepetition);
  // Only an explicit INDEX clause sets kLocationIndexClause, which makes compile_backup_option
  // refuse WITHOUT INDEX; a plain location does not.
  if (data)
    locations |= kLocationData;
  else if (index)
    locations |= kLocationIndex | kLocationIndexClause;
  else
    locations |= kLocationData | kLocationIndex;
  // The plain form has no keyword to step over: its current token is already part of what follows.
  if (data || index) compile_accept();
  accept_if(tok::kIn);
  compile_expect(tok::kLocation);
  compile_condition();
}

// Returns 1 after reading one option. 0 means either that no option starts here or that an error
// was reported, so the caller needs compile_failed to tell them apart.
int compile_backup_option(unsigned locations, unsigned& options) {
  if (current_is(tok::kWith) || current_secondary(sec::kWithout)) {
    // WITH INDEX and WITHOUT INDEX share one bit, so either one after the other counts as a
    // repetition.
    if (options & kOptIndex) {
      compile_syntax_error(err::kIllegalRepetition);
      return 0;
    }
    if (current_secondary(sec::kWithout) && (locations & kLocationIndexClause)) {
      compile_error(err::kIndexLocationGiven, current_token().line);
      return 0;
    }
    options |= kOptIndex;
    compile_accept();
    compile_expect(tok::kSecondary, sec::kIndex);
    return compile_failed() ? 0 : 1;
  }
  if (current_secondary(sec::kReplace) || current_secondary(sec::kPreserve)) {
    // REPLACE and PRESERVE likewise exclude each other through a single bit.
    if (options & kOptReplace) {
      compile_syntax_error(err::kIllegalRepetition);
      return 0;
    }
    options |= kOptReplace;
    compile_accept();
    accept_if(tok::kPrevious);
    return compile_failed() ? 0 : 1;
  }
  return 0;
}

int compile_restore_option(unsigned& options) {
  const unsigned bit = current_option(kRestoreOptions);
  if (bit == 0) return 0;
  // UNTIL stands alone: neither twice nor with FROM or PARTIAL.
  unsigned conflicts = bit == kOptUntil ? (kOptUntil | kOptFrom | kOptPartial) : (bit | kOptUntil);
  // With PARTIAL read, options is 8. FROM conflicts with 4 | 16 = 20, and 8 & 20 is 0, so it is
  // accepted; UNTIL conflicts with 16 | 4 | 8 = 28, and 8 & 28 is not 0, so it is refused.
  if (options & conflicts) {
    compile_syntax_error(err::kIllegalRepetition);
    return 0;
  }
  options |= bit;
  compile_accept();
  if (bit == kOptFrom) {
    compile_condition();
  } else if (bit == kOptUntil) {
    // UNTIL takes one of three forms: LOG with two expressions in braces, a time-type token with
    // one expression, or ERROR alone.
    if (accept_secondary(sec::kLog)) {
      compile_expect(tok::kLBrace);
      compile_condition();
      compile_expect(tok::kComma);
      compile_condition();
      compile_expect(tok::kRBrace);
    } else if (accept_if(tok::kTimeType)) {
      compile_condition();
    } else if (!accept_secondary(sec::kError)) {
      compile_syntax_error(err::kIncorrectSyntax);
      return 0;
    }
  }
  // An error inside the option's operands also gives 0, so a loop that runs while the result is 1
  // stops there.
  return compile_failed() ? 0 : 1;
}

}  // namespace brenvox
