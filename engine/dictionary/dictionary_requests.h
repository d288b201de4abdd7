// The dictionary requests of a DBMS connection over the request exchange:
// the open, which answers the database's dictionary (asked for again with
// the room the dataserver names when the first room was too small), and
// the close. Each waits for its reply; the registry applies what came.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/dictionary/database_registry.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/statement_records.h"

namespace brenvox {

struct DbmsConnection;

namespace dictionary {

// Request kinds and body layout shared with the dataserver.
namespace dictionary_request {
constexpr std::uint8_t kNeedsRoomReply = 23;  // the reply that names the room the dictionary needs
constexpr std::size_t kOpenNameSize = 32, kOpenRoomOffset = 32, kOpenBodySize = 36;
constexpr std::size_t kCloseBodySize = 4;
// Reply buffer of the first open, and the largest a dataserver may name.
constexpr std::uint32_t kOpenReplySize = 49236;
constexpr std::uint32_t kMaxDictionaryReply = 64u << 20;
}  // namespace dictionary_request

// Error origins as a session records them.
constexpr std::int16_t kOriginOfClient = 1, kOriginOfNetwork = 2, kOriginOfServer = 3;

// Fetches dictionaries over the DBMS connections of the current session
// whose transport connection the descriptor names.
class ExchangeFetcher final : public DictionaryFetcher {
 public:
  int fetch_dictionary(const DatabaseDescriptor& descriptor, const char* database_name,
                       std::vector<std::uint8_t>* reply) override;
  // Where the last failure came from (client, network or server).
  std::int16_t last_origin() const { return origin_; }

 private:
  std::int16_t origin_ = kOriginOfClient;
};

// Asks the dataserver to close a database: 0, or the error with its origin.
ErrorCode request_close_database(DbmsConnection* connection, std::uint32_t database_number, std::int16_t* origin);

// What a refusal that the dataserver sent with its detail adds to its
// code: the second code and the text the message names.
struct RefusalDetail {
  std::int16_t code2 = 0;
  std::string text;
};

// Sends a data-definition request (a DataDefinitionStatement, packed when
// it has separate parts) and waits for the server's answer: 0 with the
// server's result word (the id of an object it created), or the error
// with its origin and, when the server sent them, its detail.
ErrorCode request_definition(DbmsConnection* connection, const StatementRecord& request,
                             std::uint32_t* result_word, std::int16_t* origin, RefusalDetail* detail);

}  // namespace dictionary
}  // namespace brenvox
