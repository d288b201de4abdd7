// Login request and reply layouts.
#include "engine/wire/login_message.h"

#include <cstring>

#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"

namespace brenvox::wire {
namespace {

// Request fields.
constexpr std::size_t kConstantOneOffset = 56;
constexpr std::size_t kSingleFlagOffset = 57;
constexpr std::size_t kSessionOffset = 58;
// This and the three other name texts each start 32 bytes before the next field, as in 60 to 92
// and 108 to 140, so widening one moves everything after it.
constexpr std::size_t kUserOffset = 60;
constexpr std::size_t kPasswordOffset = 92;
constexpr std::size_t kClientNameOffset = 108;
constexpr std::size_t kAppTextOffset = 140;
constexpr std::size_t kResumeOffset = 172;
constexpr std::size_t kIdentTextOffset = 204;
// Last because its length varies: the options run on to the end of the message.
constexpr std::size_t kOptionsOffset = 236;

// Reply fields.
constexpr std::size_t kReplyCode26Offset = 26;
constexpr std::size_t kReplyWord28Offset = 28;
constexpr std::size_t kReplyRevisionOffset = 32;
constexpr std::size_t kReplyWord36Offset = 36;
constexpr std::size_t kReplyWord40Offset = 40;
constexpr std::size_t kReplyResumeOffset = 44;
constexpr std::size_t kReplyTimeOffset = 56;
constexpr std::size_t kReplyBrandOffset = 64;
constexpr std::size_t kReplyZoneOffset = 96;

constexpr ByteOrder other(ByteOrder o) { return o == ByteOrder::big ? ByteOrder::little : ByteOrder::big; }

// A terminated text of a fixed field; nullopt when the field has no NUL.
std::optional<std::string> read_name(const std::uint8_t* field) {
  const std::size_t n = text_field_length(field, kLoginNameField);
  // A full-width result means no terminator was found. The request is then refused, not cut short.
  if (n == kLoginNameField) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

std::vector<std::uint8_t> build_login_request(const LoginRequest& r, ByteOrder order) {
  // Starts zeroed, so short texts and fields not set below go out as zeros. The options are copied
  // without a terminator, and parse_login_request needs one, so it has to come from the zeroed
  // bytes behind them.
  std::vector<std::uint8_t> m(kLoginRequestFixedBytes + r.options.size(), 0);
  std::uint8_t* p = m.data();
  store_u32(p + kRequestBaseOffset, kMessageBaseAddress + kMessageTransportBytes, order);
  // Lengths on the wire leave out the transport area, though the buffer includes it. The reply
  // capacity below is reduced in the same way.
  store_u32(p + kRequestLengthOffset, static_cast<std::uint32_t>(m.size() - kMessageTransportBytes), order);
  store_u32(p + kRequestCapacityOffset, kLoginReplyBytes - kMessageTransportBytes, order);
  p[kRequestKindOffset] = request_kind::kLoginTextOrLongValue;
  p[kConstantOneOffset] = 1;
  p[kSingleFlagOffset] = r.single_flag ? 1 : 0;
  store_u16(p + kSessionOffset, r.session_number, order);
  store_text_field(p + kUserOffset, kLoginNameField, r.user.c_str());
  std::memcpy(p + kPasswordOffset, r.password.data(), r.password.size());
  store_u32(p + kLoginVersionOffset, kClientVersionWord, order);
  store_text_field(p + kClientNameOffset, kLoginNameField, r.client_name.c_str());
  store_text_field(p + kAppTextOffset, kLoginNameField, r.app_text.c_str());
  std::memcpy(p + kResumeOffset, r.resume.data(), r.resume.size());
  store_text_field(p + kIdentTextOffset, kLoginNameField, r.ident_text.c_str());
  std::memcpy(p + kOptionsOffset, r.options.data(), r.options.size());
  return m;
}

// Expects the message without its transport area, unlike the buffer that build_login_request
// returns. It finds the sender's byte order, checks the kind and all texts, and only then fills
// the result.
std::optional<ParsedLogin> parse_login_request(std::span<const std::uint8_t> message) {
  constexpr std::size_t t = kMessageTransportBytes;
  // Comes before any load, since the fixed fields are read without further bounds checks.
  if (message.size() < kLoginRequestFixedBytes - t) return std::nullopt;
  // Offsets are the buffer's; the message starts after the transport area.
  auto at = [&](std::size_t offset) { return message.data() + (offset - t); };
  ByteOrder order = host_order();
  // The length field doubles as a byte order test, because the true length is known. A 260-byte
  // message is 0x00000104; read in the wrong order it gives 67174400, so the other order is tried.
  // If neither matches, the message is refused.
  if (load_u32(at(kRequestLengthOffset), order) != message.size()) {
    order = other(order);
    if (load_u32(at(kRequestLengthOffset), order) != message.size()) return std::nullopt;
  }
  if (*at(kRequestKindOffset) != request_kind::kLoginTextOrLongValue) return std::nullopt;

  ParsedLogin out{{}, order};
  LoginRequest& r = out.request;
  auto user = read_name(at(kUserOffset));
  auto client = read_name(at(kClientNameOffset));
  auto app = read_name(at(kAppTextOffset));
  auto ident = read_name(at(kIdentTextOffset));
  if (!user || !client || !app || !ident) return std::nullopt;
  // The bytes from the start of the options to the end of the message. Adding the transport size
  // turns the message's length back into a buffer offset.
  const std::size_t options_room = message.size() + t - kOptionsOffset;
  const std::size_t options_length = text_field_length(at(kOptionsOffset), options_room);
  // No terminator before the end of the message, so it is refused like an unterminated name.
  if (options_length == options_room) return std::nullopt;

  r.single_flag = *at(kSingleFlagOffset) != 0;
  r.session_number = load_u16(at(kSessionOffset), order);
  r.user = *user;
  // Copied at full width as raw bytes; no terminator is looked for, and the same goes for the
  // resume bytes.
  std::memcpy(r.password.data(), at(kPasswordOffset), r.password.size());
  std::memcpy(r.resume.data(), at(kResumeOffset), r.resume.size());
  r.client_name = *client;
  r.app_text = *app;
  r.ident_text = *ident;
  r.options.assign(reinterpret_cast<const char*>(at(kOptionsOffset)), options_length);
  return out;
}

void write_login_reply(std::span<std::uint8_t, kLoginReplyBytes> buffer, const LoginReply& r) {
  // A server that speaks the other order writes its numbers in it.
  const ByteOrder o = r.same_order ? host_order() : other(host_order());
  std::uint8_t* p = buffer.data();
  // The transport area in front is left as the caller had it. The rest is cleared, so nothing from
  // an earlier use of the buffer goes out.
  std::memset(p + kMessageTransportBytes, 0, kLoginReplyBytes - kMessageTransportBytes);
  p[kReplyOriginOffset] = r.origin;
  store_u32(p + kReplyErrorOffset, r.error_word, o);
  // A single byte, so it can be read before the order of the numbers is known.
  p[kReplyOrderOffset] = r.same_order ? kSameByteOrder : 0;
  p[kReplyKindOffset] = r.kind;
  p[kReplyAltKindOffset] = r.alternate_kind;
  // The kind decides which form is written: one error word, or a 16-bit code and a word.
  if (r.kind == static_cast<std::uint8_t>(ReplyKind::error_word)) {
    store_u32(p + kReplyWordsOffset, r.error_24, o);
  } else {
    store_u16(p + kReplyCode26Offset, r.value_26, o);
    store_u32(p + kReplyWord28Offset, r.word_28, o);
  }
  store_u32(p + kReplyRevisionOffset, r.revision, o);
  store_u32(p + kReplyWord36Offset, r.word_36, o);
  store_u32(p + kReplyWord40Offset, r.word_40, o);
  std::memcpy(p + kReplyResumeOffset, r.resume.data(), r.resume.size());
  std::memcpy(p + kReplyTimeOffset, r.login_time.data(), r.login_time.size());
  store_text_field(p + kReplyBrandOffset, kLoginNameField, r.brand.c_str());
  store_text_field(p + kReplyZoneOffset, kLoginNameField, r.zone.c_str());
}

LoginReply read_login_reply(std::span<const std::uint8_t, kLoginReplyBytes> buffer) {
  const std::uint8_t* p = buffer.data();
  LoginReply r;
  // Has to come first, as every multi-byte load below depends on it. A value other than
  // kSameByteOrder means the opposite order.
  r.same_order = p[kReplyOrderOffset] == kSameByteOrder;
  const ByteOrder o = r.same_order ? host_order() : other(host_order());
  r.origin = p[kReplyOriginOffset];
  r.error_word = load_u32(p + kReplyErrorOffset, o);
  r.kind = p[kReplyKindOffset];
  r.alternate_kind = p[kReplyAltKindOffset];
  // Both forms are loaded whatever the kind is, so a caller has to look at kind before using
  // error_24 or value_26 and word_28.
  r.error_24 = load_u32(p + kReplyWordsOffset, o);
  r.value_26 = load_u16(p + kReplyCode26Offset, o);
  r.word_28 = load_u32(p + kReplyWord28Offset, o);
  r.revision = load_u32(p + kReplyRevisionOffset, o);
  r.word_36 = load_u32(p + kReplyWord36Offset, o);
  r.word_40 = load_u32(p + kReplyWord40Offset, o);
  std::memcpy(r.resume.data(), p + kReplyResumeOffset, r.resume.size());
  std::memcpy(r.login_time.data(), p + kReplyTimeOffset, r.login_time.size());
  // More lenient than the request side: a text without a terminator is taken at the full width of
  // its field.
  r.brand.assign(reinterpret_cast<const char*>(p + kReplyBrandOffset),
                 text_field_length(p + kReplyBrandOffset, kLoginNameField));
  r.zone.assign(reinterpret_cast<const char*>(p + kReplyZoneOffset),
                text_field_length(p + kReplyZoneOffset, kLoginNameField));
  return r;
}

}  // namespace brenvox::wire
