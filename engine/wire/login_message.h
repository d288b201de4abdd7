// The login request and its reply. The request travels in the client's own
// byte order (the peer's is not known yet); the dataserver finds that order
// from the request's length field and answers in its own, saying in the
// reply whether the two agree.
//
// Request (offsets from the buffer start, transport area included):
//   12 base  20 length sent  24 reply capacity  46 kind 0  47 form 0
//   56 1     57 flag of option \s = "a"   58 session number (16 bits)
//   60 user (32)  92 scrambled password (12)  104 client version word
//   108 client name (32)  140 option \a (32)  172 resume token (12) and
//   zeros (32 in all)  204 option \i (32)  236 connect options, NUL-terminated
// Reply (128-byte buffer):
//   12 origin  16 error word  21 byte-order byte  22 kind  23 alternate kind
//   24 kind 1: error word | 26 kind 2: code; success: registry value
//   28 kind 2: second code; success: connection id  32 revision  36, 40 kept
//   44 success: resume token (12)  56 login time (TIMESTAMP)  64 brand (32)
//   96 zone (32)
// A server that issues no resume token leaves its bytes zero, and one that
// reads none ignores the request's: both sides then use the password alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/login_scramble.h"

namespace brenvox::wire {

constexpr std::size_t kLoginRequestFixedBytes = 237;  // total without the options' text
constexpr std::size_t kLoginReplyBytes = 128;
constexpr std::size_t kLoginNameField = 32;
constexpr std::uint32_t kClientVersionWord = 0x3523;
// The login request is kind 0 (RequestKind::login) of this form; its one
// 32-bit number past the header is the client's version word.
constexpr std::uint8_t kLoginRequestForm = 0;
constexpr std::size_t kLoginVersionOffset = 104;
// A one-time proof, issued with an accepted login, that lets the same
// client's next login of the same user skip the password's slow check.
constexpr std::size_t kLoginResumeBytes = 12;
using ResumeToken = std::array<std::uint8_t, kLoginResumeBytes>;

struct LoginRequest {
  bool single_flag = false;  // option \s is "a"
  std::uint16_t session_number = 0;
  std::string user;
  std::array<std::uint8_t, kLoginPasswordField> password{};  // scrambled
  ResumeToken resume{};  // all zero: none
  std::string client_name;
  std::string app_text;    // option \a
  std::string ident_text;  // option \i
  std::string options;     // the assembled connect options
};

// The whole request buffer, transport area included, framed for sending:
// its length field holds the bytes after the transport area.
std::vector<std::uint8_t> build_login_request(const LoginRequest& request, ByteOrder order);

struct ParsedLogin {
  LoginRequest request;
  ByteOrder client_order;
};
// Reads a login request as the dataserver receives it: the bytes after the
// transport area. nullopt when its length field fits neither byte order,
// it is too short, or a text field is not terminated.
std::optional<ParsedLogin> parse_login_request(std::span<const std::uint8_t> message);

struct LoginReply {
  std::uint8_t origin = 0;
  std::uint32_t error_word = 0;
  bool same_order = true;
  std::uint8_t kind = 0;
  std::uint8_t alternate_kind = 0;
  std::uint32_t error_24 = 0;       // kind 1
  std::uint16_t value_26 = 0;       // kind 2 code, or the registry value
  std::uint32_t word_28 = 0;        // kind 2 second code, or the connection id
  std::uint32_t revision = 0;
  std::uint32_t word_36 = 0;
  std::uint32_t word_40 = 0;
  std::array<std::uint8_t, 8> login_time{};
  ResumeToken resume{};  // all zero: none issued
  std::string brand;
  std::string zone;
};

// Writes a reply into a 128-byte buffer in the writer's order (the
// transport area is left alone).
void write_login_reply(std::span<std::uint8_t, kLoginReplyBytes> buffer, const LoginReply& reply);
// Reads a 128-byte reply buffer, converting from the peer's order when its
// byte-order byte says the orders differ.
LoginReply read_login_reply(std::span<const std::uint8_t, kLoginReplyBytes> buffer);

}  // namespace brenvox::wire
