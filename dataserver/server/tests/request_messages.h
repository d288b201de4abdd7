// Requests as a client builds them, for the server's tests: opening and
// closing a database, and reading the words and errors of a reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataserver/server/database_open_handlers.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/reply_message.h"

namespace dataserver::testing {

constexpr std::uint32_t kFirstOpenRoom = 49236 - 8;

inline std::vector<std::uint8_t> open_request(std::uint8_t kind, const std::string& name, std::uint32_t room) {
  using namespace brenvox::wire;
  // The vector starts just after the transport area, while the wire offsets count from the start
  // of the whole message, so each offset is lowered by kMessageTransportBytes. The body, at 48 in
  // the whole message, begins at 48 - kMessageTransportBytes here.
  std::vector<std::uint8_t> m(48 - kMessageTransportBytes + kOpenBodySize, 0);
  m[kRequestKindOffset - kMessageTransportBytes] = kind;
  // The room goes in twice, as the header's reply capacity and again in the body at
  // kOpenRoomOffset; both come from the one argument.
  store_u32(m.data() + kRequestCapacityOffset - kMessageTransportBytes, room, host_order());
  std::uint8_t* body = m.data() + 48 - kMessageTransportBytes;
  store_text_field(body, kOpenNameSize, name.c_str());
  store_u32(body + kOpenRoomOffset, room, host_order());
  return m;
}

inline std::vector<std::uint8_t> close_request(std::uint32_t number) {
  using namespace brenvox::wire;
  std::vector<std::uint8_t> m(48 - kMessageTransportBytes + kCloseBodySize, 0);
  m[kRequestKindOffset - kMessageTransportBytes] = brenvox::op::kCloseDatabase;
  store_u32(m.data() + kRequestCapacityOffset - kMessageTransportBytes, kFirstOpenRoom, host_order());
  store_u32(m.data() + 48 - kMessageTransportBytes, number, host_order());
  return m;
}

// The reply must reach past the kind byte: the index is not checked, so an empty reply must not be
// passed.
inline std::uint8_t reply_kind(const std::vector<std::uint8_t>& reply) {
  return reply[brenvox::wire::kReplyKindOffset - brenvox::wire::kMessageTransportBytes];
}
inline std::uint32_t reply_word24(const std::vector<std::uint8_t>& reply) {
  using namespace brenvox::wire;
  return load_u32(reply.data() + kReplyWordsOffset - kMessageTransportBytes, host_order());
}
// The error word of an error reply, whether or not it names its subject.
inline std::uint32_t reply_status(const std::vector<std::uint8_t>& reply) {
  using namespace brenvox::wire;
  // read_reply takes a message with its transport area, which these replies lack, so that many
  // zero bytes go in front.
  std::vector<std::uint8_t> framed(kMessageTransportBytes, 0);
  framed.insert(framed.end(), reply.begin(), reply.end());
  ReplyView v;
  if (read_reply(framed, host_order(), &v) == 0 && v.kind == brenvox::wire::reply::kErrorDetail)
    return make_status_word(v.detail.code2, v.detail.code);
  // Reached for a reply of another kind and also for one that read_reply refuses; the word is then
  // read straight from the bytes.
  return reply_word24(reply);
}
// Takes the code from the word itself without running read_reply, so the codes of an error's
// detail are not consulted; reply_status does that.
inline brenvox::ErrorCode reply_error(const std::vector<std::uint8_t>& reply) {
  return brenvox::wire::status_code(reply_word24(reply));
}

}  // namespace dataserver::testing
