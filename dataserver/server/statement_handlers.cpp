// Transactions and token-text statements.
#include "dataserver/server/statement_handlers.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/admin_statements.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/test_row_blocks.h"
#include "dataserver/store/site/catalog_store.h"
#include "dataserver/store/site/site.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/token_text.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;
using Tokens = std::vector<TextToken>;

// Offsets such as 48 count from the record's first byte, but the transport area at its front is
// not sent, so an index into the message is smaller by that many bytes.
constexpr std::size_t kBodyOffset = 48 - kMessageTransportBytes;
constexpr std::uint8_t kCreateWord = 0;  // secondary keyword CREATE

constexpr const char* kTestVerb = "reply_test";

// std::tolower is undefined for negative values, so a char above 127 has to pass through unsigned
// char first.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// CREATE DATABASE name [locations] ;
Reply create_database(ServerConnection& c, const Tokens& t) {
  // The caller has already matched t[0] and t[1] as CREATE and DATABASE, so the name is the third
  // token. Tokens after the name are not looked at.
  if (t.size() < 3 || t[2].kind != token::kName) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  // The right is read from the backend's user record at each request, not kept with the
  // connection. A user the backend does not find is refused just as one without the DBA right.
  const auto user = c.backend().find_user(c.user());
  if (!user || !user->dba) return error_reply(brenvox::err::kCommandPrivilege, brenvox::err::kDbaRequired);
  const std::string name(t[2].text);
  std::string error;
  switch (catalog::create_catalogued_database(c.server().site(), name, c.user(), &error)) {
    case CreateDatabase::created:
      c.server().log("connection %u: database %s created", c.id(), lower(t[2].text).c_str());
      return done_reply(false);
    case CreateDatabase::exists:
      return error_reply(brenvox::err::kDatabaseExists);
    case CreateDatabase::bad_name:
      return error_reply(brenvox::err::kIncorrectStatementSyntax);
    case CreateDatabase::failed:
      c.server().log("connection %u: %s", c.id(), error.c_str());
      return error_reply(brenvox::err::kResourcesUnavailable);
  }
  return error_reply(brenvox::err::kIncorrectStatementSyntax);
}

// The arguments of name(arg, ...): integer and text literals.
bool call_arguments(const Tokens& t, std::vector<const TextToken*>* args) {
  // The arguments are pointers into t, so t must outlive them and stay unchanged. For
  // reply_test(error, -5) the loop starts at token 2, keeps "error", steps over the comma and the
  // minus, keeps 5 and stops at the closing parenthesis. Without that parenthesis the loop runs
  // off the end and the result is false.
  if (t.size() < 3 || t[1].kind != token::kLParen) return false;
  std::size_t i = 2;
  while (i < t.size() && t[i].kind != token::kRParen) {
    if (t[i].kind == token::kMinus && i + 1 < t.size()) ++i;  // a negative literal
    args->push_back(&t[i]);
    ++i;
    if (i < t.size() && t[i].kind == token::kComma) ++i;
  }
  return i < t.size();
}

// A missing argument counts as 0, so the replies that take numbers need no check of how many were
// given.
std::int64_t number_at(const std::vector<const TextToken*>& a, std::size_t i, const Tokens& t) {
  if (i >= a.size()) return 0;
  // A literal after a minus sign is negated.
  const TextToken* p = a[i];
  // call_arguments dropped the minus from the list, but it still stands in t just before the
  // literal, so one step back finds it. This holds only while a's pointers lead into this same t.
  const bool negative = p > t.data() && (p - 1)->kind == token::kMinus;
  return negative ? -p->number : p->number;
}

std::string text_at(const std::vector<const TextToken*>& a, std::size_t i) {
  return i < a.size() ? std::string(a[i]->text) : std::string();
}

// reply_test(what, ...): the reply kinds on demand. "hold" keeps the reply
// of the rest of its arguments for the connection's next request.
Reply test_reply(ServerConnection& c, const Tokens& t, const std::vector<const TextToken*>& a, std::size_t from) {
  // The kind stands at index from, and n(k) is the k-th argument after it. In reply_test(hold,
  // error, 7) the inner call gets from = 1, reads "error" as its kind, and its n(1) is 7.
  const std::string what = lower(text_at(a, from));
  const auto n = [&](std::size_t k) { return number_at(a, from + k, t); };
  if (what == "error") return error_reply(static_cast<brenvox::ErrorCode>(n(1)), static_cast<brenvox::ErrorCode>(n(2)));
  if (what == "detail")
    return error_detail_reply(static_cast<std::uint16_t>(n(1)), static_cast<brenvox::ErrorCode>(n(2)),
                              static_cast<brenvox::ErrorCode>(n(3)), text_at(a, from + 4), text_at(a, from + 5));
  if (what == "rows") return rows_affected_reply(static_cast<std::uint32_t>(n(1)));
  if (what == "database") return database_number_reply(static_cast<std::uint32_t>(n(1)));
  if (what == "output") {
    std::vector<std::string> values;
    for (std::size_t k = from + 1; k < a.size(); ++k) values.push_back(text_at(a, k));
    return output_text_reply(values);
  }
  if (what == "assign") return output_integers_reply({{text_at(a, from + 1), static_cast<std::int32_t>(n(2))}});
  if (what == "kind") return unknown_kind_reply(static_cast<std::uint8_t>(n(1)));
  if (what == "block") return test_row_block(c, text_at(a, from + 1), lower(text_at(a, from + 2)));
  if (what == "segment") {
    // A segment read's reply whose count names more bytes than it carries.
    const std::string bytes = text_at(a, from + 2);
    // The reply is built around the real bytes first and its count overwritten afterwards: with
    // the arguments 100 and "abc" it names 100 bytes and carries 3.
    Reply m = long_segment_reply({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    store_u32(m.data() + (kLongReplyCountOffset - kMessageTransportBytes), static_cast<std::uint32_t>(n(1)),
              host_order());
    return m;
  }
  if (what == "delay") {
    // Work that runs into the client's wait stops there, as a statement does.
    const auto ms = std::clamp<std::int64_t>(n(1), 0, c.server().settings().test_delay_max_ms);
    const std::uint32_t limit = c.reply_wait_ms();
    // A wait of 0 means no limit. With a delay of 5000 and a wait of 3000 the thread sleeps 3000
    // ms and answers with the timeout code; a delay equal to the wait still ends normally.
    if (limit != 0 && ms > limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(limit));
      return error_reply(brenvox::err::kAbortTimeout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return done_reply(false);
  }
  if (what == "hold") {
    // The inner reply is built now and stored, while this request gets a plain done reply. Nested
    // holds come to an end because from grows each time, and past the last argument the kind reads
    // as empty and gives the syntax error.
    c.held_test_reply() = test_reply(c, t, a, from + 1);
    return done_reply(false);
  }
  return error_reply(brenvox::err::kIncorrectStatementSyntax);
}

}  // namespace

Reply handle_transaction(ServerConnection& c, std::span<const std::uint8_t> message) {
  const std::uint8_t kind = message[kRequestKindOffset - kMessageTransportBytes];
  std::string error;
  bool ok = true;
  bool ended = false;
  switch (kind) {
    case brenvox::op::kBegin:
      // BEGIN within an open transaction succeeds without starting a second one.
      ok = c.backend().in_transaction() || c.backend().begin_transaction(&error);
      break;
    case brenvox::op::kCommit:
      // The databases' transactions end before the backend's own. In the next line the call stands
      // left of "&& ok" on purpose: the other way round, a failure here would skip it and leave
      // the backend's transaction open. A failure of either one still makes the whole request
      // fail.
      ok = c.databases().end_transactions(true, &error);
      ok = c.backend().commit_transaction(&error) && ok;
      ended = true;
      break;
    // Every kind other than BEGIN and COMMIT ends in a rollback, in the same order as a commit and
    // with both steps run whatever the first one returns.
    default:
      ok = c.databases().end_transactions(false, &error);
      ok = c.backend().rollback_transaction(&error) && ok;
      ended = true;
      break;
  }
  if (!ok) {
    c.server().log("connection %u: %s", c.id(), error.c_str());
    return error_reply(brenvox::err::kResourcesUnavailable);
  }
  // The flag is true after a commit or rollback and false after BEGIN.
  return done_reply(ended);
}

Reply handle_token_text(ServerConnection& c, std::span<const std::uint8_t> message) {
  // The size is tested first, so a message too short to have a body is refused before its form
  // byte is read.
  if (message.size() < kBodyOffset || message[kRequestFormOffset - kMessageTransportBytes] != kTokenTextForm)
    return error_reply(brenvox::err::kNotImplemented);
  const auto tokens = read_token_text(message.subspan(kBodyOffset));
  // An empty list has to be refused before front() is called on it below.
  if (!tokens || tokens->empty()) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  // A server call may come with the EXECUTE that introduced it.
  const Tokens t(tokens->begin() + (tokens->front().kind == token::kExecute ? 1 : 0), tokens->end());
  // A lone EXECUTE passes the first test for emptiness but leaves nothing once it is dropped; the
  // code below reads t[0] unconditionally.
  if (t.empty()) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  if (t[0].kind == token::kSecondary && t[0].sub == kCreateWord && t.size() > 1 && t[1].kind == token::kDatabase)
    return create_database(c, t);
  if (is_admin_statement(t)) return handle_admin_statement(c, t);
  // Without the test setting the verb is not recognized and gets the same answer as an unknown
  // statement.
  if (c.server().settings().test_replies && t[0].kind == token::kName && lower(t[0].text) == kTestVerb) {
    std::vector<const TextToken*> args;
    if (!call_arguments(t, &args)) return error_reply(brenvox::err::kIncorrectStatementSyntax);
    return test_reply(c, t, args, 0);
  }
  return error_reply(brenvox::err::kNotImplemented);
}

}  // namespace dataserver
