// Request kinds and their handlers.
#include "dataserver/server/request_dispatch.h"

#include <array>

#include "dataserver/server/change_handlers.h"
#include "dataserver/server/comment_handler.h"
#include "dataserver/server/database_list_handler.h"
#include "dataserver/server/database_open_handlers.h"
#include "dataserver/server/definition_handlers.h"
#include "dataserver/server/long_value_requests.h"
#include "dataserver/server/stored_definitions.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/server/select_handlers.h"
#include "dataserver/server/statement_handlers.h"
#include "engine/base/error_codes.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

std::vector<std::uint8_t> not_implemented(ServerConnection&, std::span<const std::uint8_t>) {
  return error_reply(brenvox::err::kNotImplemented);
}

struct KindHandler {
  std::uint8_t kind;
  RequestHandler handler;
};

// Dictionary and long-value kinds join this table as they are built; a
// second login on a connection is refused like any unknown kind.
constexpr std::array kHandlers{
    KindHandler{brenvox::op::kBegin, handle_transaction},
    KindHandler{brenvox::op::kCommit, handle_transaction},
    KindHandler{brenvox::op::kRollback, handle_transaction},
    KindHandler{brenvox::op::kSelect, handle_select},
    KindHandler{brenvox::request_kind::kPageFetch, handle_page_fetch},
    KindHandler{brenvox::request_kind::kRelease, handle_release},
    KindHandler{brenvox::op::kUpdate, handle_change},
    KindHandler{brenvox::op::kDelete, handle_change},
    KindHandler{brenvox::op::kInsert, handle_change},
    KindHandler{brenvox::op::kOpenDatabase, handle_open_database},
    KindHandler{brenvox::request_kind::kOpenDatabaseAgain, handle_open_database},
    KindHandler{brenvox::op::kCloseDatabase, handle_close_database},
    KindHandler{brenvox::op::kComment, handle_comment},
    KindHandler{brenvox::op::kDescribeDatabases, handle_database_list},
    KindHandler{brenvox::op::kSetVariable, handle_set_variable},
};

// Kind 0 carries token text or, in form 4, a long-value segment.
std::vector<std::uint8_t> handle_kind_zero(ServerConnection& c, std::span<const std::uint8_t> m) {
  constexpr std::size_t form = brenvox::wire::kRequestFormOffset - brenvox::wire::kMessageTransportBytes;
  if (m.size() > form && m[form] == brenvox::wire::kLongValueRequestForm) return handle_long_value(c, m);
  return handle_token_text(c, m);
}

// What a connection may still do once its password is past its validity:
// read, end its transactions, open and close databases, and ALTER USER,
// whose handler lets it renew its own password only.
bool allowed_with_expired_password(std::uint8_t kind) {
  using namespace brenvox::op;
  namespace rk = brenvox::request_kind;
  constexpr std::uint8_t kAllowed[] = {kBegin,          kCommit,      kRollback,           kSelect,
                                       rk::kPageFetch,  rk::kRelease, kOpenDatabase,       rk::kOpenDatabaseAgain,
                                       kCloseDatabase,  kAlterUser,   kDescribeDatabases};
  for (std::uint8_t allowed : kAllowed)
    if (kind == allowed) return true;
  return false;
}

}  // namespace

std::vector<std::uint8_t> password_expired_reply(ServerConnection&, std::span<const std::uint8_t>) {
  return error_reply(brenvox::err::kCommandPrivilege, brenvox::err::kInvalidPassword);
}

RequestHandler request_handler(std::uint8_t kind, bool password_expired) {
  if (password_expired && !allowed_with_expired_password(kind)) return password_expired_reply;
  if (kind == brenvox::request_kind::kLoginTextOrLongValue) return handle_kind_zero;
  if (is_definition_kind(kind)) return handle_data_definition;
  for (const KindHandler& h : kHandlers)
    if (h.kind == kind) return h.handler;
  return not_implemented;
}

}  // namespace dataserver
