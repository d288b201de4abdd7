// One long-value request over a DBMS connection, waited for at once: a
// segment read of a value the dataserver holds, or one segment of an
// upload. The reply is judged here: the server's error words, its detailed
// errors and "done" with an error word fail the exchange; any other kind
// is -12579. A segment read never takes more bytes than were asked for or
// than arrived, whatever count the server names.
#pragma once

#include <cstdint>
#include <span>

#include "engine/base/error_codes.h"
#include "engine/net/dbms_connections.h"
#include "engine/wire/message_header.h"

namespace brenvox {

// Reads *length bytes from offset of the value the descriptor names, on
// the database of that server number, into buffer; *length becomes the
// count received. 0 or the error with its origin.
ErrorCode long_segment_read(DbmsConnection* connection, std::uint32_t server_database, const std::uint8_t* descriptor,
                            std::uint32_t offset, std::uint32_t* length, std::uint8_t* buffer,
                            wire::ErrorOrigin* origin);

// Sends bytes as the segment at offset of the value (the first segment
// when offset is 0); the descriptor then takes the server's, keeping its
// flags, local handle and progress. 0 or the error with its origin.
ErrorCode long_segment_upload(DbmsConnection* connection, std::uint32_t server_database, std::uint8_t* descriptor,
                              std::uint32_t offset, std::span<const std::uint8_t> bytes, wire::ErrorOrigin* origin);

}  // namespace brenvox
