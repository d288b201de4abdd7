// A request's lock wait from its header.
#include "dataserver/server/lock_wait.h"

#include <algorithm>

#include "dataserver/server/definition_handlers.h"
#include "dataserver/server/statement_requests.h"
#include "engine/wire/message_header.h"
#include "platform/clock/clock.h"

namespace dataserver {
namespace {

constexpr std::size_t kLockTimeoutOffset = 32;
constexpr std::int32_t kNoLockLimit = -1;           // $locktimeout is NULL
constexpr std::uint32_t kLongestWaitMs = 86400000;  // ticks compare right across ~24 days
// A definition's header carries no lock wait of the client's, yet its
// catalog writes meet locks the backend's own maintenance holds for a
// moment (a vacuum truncating a catalog table that grants and revokes
// emptied): it waits for them a few seconds, like a commit.
constexpr std::uint32_t kDefinitionWaitMs = 5000;

}  // namespace

LockWait::LockWait(const ServerConnection& c, std::span<const std::uint8_t> request, std::uint32_t now) {
  std::uint32_t wait = kLongestWaitMs;
  const auto lock_ms = static_cast<std::int32_t>(request_header_word(c, request, kLockTimeoutOffset));
  if (lock_ms != kNoLockLimit) wait = std::min(wait, static_cast<std::uint32_t>(std::max(lock_ms, 0)));
  constexpr std::size_t kKindAt = brenvox::wire::kRequestKindOffset - brenvox::wire::kMessageTransportBytes;
  if (request.size() > kKindAt && is_definition_kind(request[kKindAt]))
    wait = std::max(wait, kDefinitionWaitMs);
  if (const std::uint32_t limit = request_time_limit_ms(c, request); limit != 0) wait = std::min(wait, limit);
  deadline_ = now + wait;
}

std::uint32_t LockWait::remaining_ms(std::uint32_t now) const {
  return static_cast<std::uint32_t>(std::max<std::int32_t>(brenvox::tick_diff(deadline_, now), 0));
}

}  // namespace dataserver
