// The DAL database a request names by its number: it must be open on the
// request's connection, and is opened for the request alone. The server's
// own privilege check runs here before any request touches an object, so
// a client that skips its checks gains nothing.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/wire/dictionary_layout.h"

namespace dataserver {

class ServerConnection;

class RequestDatabase {
 public:
  RequestDatabase() = default;
  RequestDatabase(const RequestDatabase&) = delete;
  RequestDatabase& operator=(const RequestDatabase&) = delete;
  ~RequestDatabase() { sqlite3_close(db_); }

  // Opens the database of that number on the connection; the error reply
  // when it is not open there or its file cannot be opened.
  std::optional<std::vector<std::uint8_t>> open(ServerConnection& connection, std::uint32_t number);
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// The refusal when the user lacks a right on the object (on the column
// when column is not 0): the violation's codes as an error reply, the
// missing right's code in the high half.
std::optional<std::vector<std::uint8_t>> privilege_refusal(const std::string& user, sqlite3* db,
                                                           brenvox::wire::ObjectKey object, std::uint16_t column,
                                                           std::uint32_t required);

}  // namespace dataserver
