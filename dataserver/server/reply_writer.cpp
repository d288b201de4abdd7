// Error replies.
#include "dataserver/server/reply_writer.h"

#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"

namespace dataserver {

using namespace brenvox::wire;

std::vector<std::uint8_t> error_reply(WireCode code) {
  constexpr std::size_t t = kMessageTransportBytes;
  std::vector<std::uint8_t> m(kReplyBodyOffset - t, 0);
  m[kReplyOriginOffset - t] = static_cast<std::uint8_t>(ErrorOrigin::server);
  m[kReplyOrderOffset - t] = kSameByteOrder;
  m[kReplyKindOffset - t] = static_cast<std::uint8_t>(ReplyKind::error_word);
  store_u32(m.data() + (kReplyWordsOffset - t), make_status_word(0, code), host_order());
  return m;
}

}  // namespace dataserver
