// What every packed-statement request shares: reading its record from the
// message, the request's time limit as a bound on the backend's work, and stepping a statement
// with the code to answer when it fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dataserver/query/kept_translations.h"
#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/packed_literals.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/statement_records.h"

namespace dataserver {

class ServerConnection;

// A request header word, in the client's byte order.
std::uint32_t request_header_word(const ServerConnection& c, std::span<const std::uint8_t> m, std::size_t offset);

// The packed record of the request; false when it does not read back.
bool read_statement_request(const ServerConnection& c, std::span<const std::uint8_t> m,
                            brenvox::StatementRecord& statement);

// The same, keeping the bytes it came in and where its literals lie, so
// that a kept translation is found by them.
struct StatementRequest {
  brenvox::StatementRecord statement;
  std::vector<std::uint8_t> record;  // from the record's first byte
  std::vector<brenvox::wire::LiteralPlace> literals;
  brenvox::wire::ByteOrder order = brenvox::wire::ByteOrder::little;
  std::uint32_t base = 0;  // the address the record's first byte stands at

  query::PackedShape shape() const;
};
bool read_statement_request(const ServerConnection& c, std::span<const std::uint8_t> m, StatementRequest& out);

// The milliseconds a request may run: its header's abort time, within the
// client's wait for the reply where the server works on the client's
// thread; 0 for no limit.
std::uint32_t request_time_limit_ms(const ServerConnection& c, std::span<const std::uint8_t> m);

// The request's time limit bounds the backend's work on it, so that one
// runaway statement cannot hold the server's other connections, nor an
// in-process client past its wait.
class StatementDeadline {
 public:
  StatementDeadline(store::Connection& db, std::uint32_t ms);
  ~StatementDeadline();
  StatementDeadline(const StatementDeadline&) = delete;
  StatementDeadline& operator=(const StatementDeadline&) = delete;

 private:
  store::Connection& db_;
};

// Steps the statement once; false with the backend's message and the code
// to answer on an error (DAL's own where a value rule failed, a key or a
// NOT NULL column refused the row, a lock was held or the deadline struck).
bool step_statement(store::Statement& s, bool* row, std::string* error, brenvox::ErrorCode* code);

}  // namespace dataserver
