// SERVER and TRANSACTION statements.
#include "dataserver/server/admin_statements.h"

#include <ctime>
#include <string>

#include "dataserver/server/database_access.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/table_restore.h"
#include "dataserver/store/site/catalog_store.h"
#include "dataserver/store/iso_datetime.h"
#include "dataserver/store/site/site.h"
#include "engine/datetime/storage.h"
#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Secondary keywords (token kind 4) of these statements.
constexpr std::uint8_t kServerWord = 9, kTransactionWord = 125;
constexpr std::uint8_t kCheckpointWord = 79, kCommentWord = 83, kRestoreWord = 116, kShutdownWord = 122;
constexpr std::uint8_t kTimeToken = 87;  // the TIME type keyword
constexpr std::uint8_t kReturningToken = 211;
constexpr std::uint8_t kTimestampTypeNumber = 8;

bool is_word(const TextToken& t, std::uint8_t sub) { return t.kind == token::kSecondary && t.sub == sub; }

// A remark as one log line: control characters cannot start a line of
// their own.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

Reply checkpoint(ServerConnection& c) {
  for (const std::string& name : c.server().site().database_names()) {
    DatabaseHandle* handle = c.databases().file(name);
    if (!handle || !handle->db()->checkpoint(nullptr)) {
      c.server().log("connection %u: checkpoint of %s failed", c.id(), name.c_str());
      return error_reply(brenvox::err::kResourcesUnavailable);
    }
  }
  c.server().log("connection %u: checkpoint", c.id());
  return done_reply(false);
}

// SERVER SHUTDOWN [value] [COMMENT text]: the serving process ends
// cleanly, its sessions told, once the reply has gone.
Reply shutdown(ServerConnection& c, const std::vector<TextToken>& t) {
  std::string comment;
  for (std::size_t i = 2; i + 1 < t.size(); ++i)
    if (is_word(t[i], kCommentWord) && t[i + 1].kind == token::kText) comment = printable(t[i + 1].text);
  if (!c.server().request_shutdown()) return error_reply(brenvox::err::kNotImplemented);
  c.server().log("connection %u: shutdown %s", c.id(), comment.c_str());
  return done_reply(false);
}

// The server's clock, in UTC whatever the zones of its clients.
std::string clock_text() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// SERVER TIME answers the clock as a line of output; with RETURNING name
// it goes into the program's variable of that name as a TIMESTAMP.
Reply server_time(std::vector<TextToken> t) {
  while (!t.empty() && t.back().kind == token::kSemicolon) t.pop_back();
  if (t.size() == 2) return output_text_reply({clock_text()});
  if (t.size() != 4 || t[2].kind != kReturningToken || t[3].kind != token::kName || t[3].text.empty())
    return error_reply(brenvox::err::kIncorrectStatementSyntax);
  brenvox::DateTimeRecord r;
  if (!parse_iso_timestamp(clock_text(), &r)) return error_reply(brenvox::err::kResourcesUnavailable);
  std::uint8_t bytes[brenvox::kTimestampBytes];
  brenvox::timestamp_to_bytes(r, bytes);
  return output_value_reply(std::string(t[3].text), kTimestampTypeNumber, 0, bytes);
}

}  // namespace

bool is_admin_statement(const std::vector<TextToken>& t) {
  return !t.empty() && (is_word(t[0], kServerWord) || is_word(t[0], kTransactionWord));
}

Reply handle_admin_statement(ServerConnection& c, const std::vector<TextToken>& t) {
  const auto login = c.backend().find_user(c.user());
  if (!login || !login->dba) return error_reply(brenvox::err::kCommandPrivilege, brenvox::err::kSaRequired);
  if (t.size() < 2) return error_reply(brenvox::err::kIncorrectStatementSyntax);
  const bool server = is_word(t[0], kServerWord);
  const TextToken& what = t[1];
  if (is_word(what, kCheckpointWord)) return checkpoint(c);
  if (is_word(what, kCommentWord)) {
    if (t.size() < 3 || t[2].kind != token::kText) return error_reply(brenvox::err::kIncorrectStatementSyntax);
    c.server().log("connection %u: comment: %s", c.id(), printable(t[2].text).c_str());
    return done_reply(false);
  }
  if (server && is_word(what, kShutdownWord)) return shutdown(c, t);
  if (server && is_word(what, kRestoreWord)) return restore_table(c, t);
  if (server && what.kind == kTimeToken) return server_time(t);
  return error_reply(brenvox::err::kNotImplemented);
}

}  // namespace dataserver
