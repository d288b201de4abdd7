// The login exchange of a DBMS connection: open the transport connection,
// send the login request, wait for and evaluate the reply. The password
// travels only scrambled; every buffer that held it is wiped.
#pragma once

#include <array>
#include <cstdint>

#include "engine/net/connection_manager.h"
#include "engine/wire/login_message.h"
#include "engine/wire/message_header.h"

namespace brenvox::net {

struct LoginResult {
  StatusWord error = 0;
  wire::ErrorOrigin origin = wire::ErrorOrigin::client;
  std::uint32_t connection = 0;  // the transport connection, open on success
  wire::LoginReply reply;
};

// Scrambles a password (at most 8 characters) with fresh random padding
// and key.
void scramble_password(const char* password, std::array<std::uint8_t, wire::kLoginPasswordField>* out);

// The request fields that come from the connect options (\s, \c, \a, \i)
// and the computer's name.
void fill_login_options(wire::LoginRequest* request, const char* options);

// Logs in over the protocol to the server; on success the out-of-band
// routine (may be null) receives the server's callback messages.
LoginResult dbms_login(const char* server, const char* protocol, wire::LoginRequest request,
                       ConnectionCompletion oob_routine, void* oob_user_data);

}  // namespace brenvox::net
