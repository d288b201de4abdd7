// Request kinds and their handlers.
#include "dataserver/server/request_dispatch.h"

#include <array>

#include "dataserver/server/reply_writer.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver {
namespace {

std::vector<std::uint8_t> not_implemented(ServerConnection&, std::span<const std::uint8_t>) {
  return error_reply(brenvox::wire::code::kNotImplemented);
}

struct KindHandler {
  std::uint8_t kind;
  RequestHandler handler;
};

// Statement, dictionary and long-value kinds join this table as they are
// built; a second login on a connection is refused like any unknown kind.
constexpr std::array<KindHandler, 0> kHandlers{};

}  // namespace

RequestHandler request_handler(std::uint8_t kind) {
  for (const KindHandler& h : kHandlers)
    if (h.kind == kind) return h.handler;
  return not_implemented;
}

}  // namespace dataserver
