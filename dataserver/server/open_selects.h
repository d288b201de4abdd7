// The SELECTs of one client connection whose rows are still being read:
// each keeps its running backend statement and its result layout under a
// statement id that the client names in page fetches and releases, and
// the prepared statements kept for reuse. Owned by the connection, which
// ends it before its database handles; only its request handlers touch it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/row_layout.h"

namespace dataserver {

struct OpenSelect {
  std::unique_ptr<store::Statement> statement;
  std::vector<brenvox::ColumnDescriptor> columns;
  std::uint32_t row_length = 0;
  std::uint32_t database = 0;   // the server number of the database it reads
  std::uint32_t rows_left = 0;  // under the row limit
  bool row_pending = false;     // the statement stands on a row not yet sent
};

class OpenSelects {
 public:
  // Most statements one connection keeps open at once.
  static constexpr std::size_t kMaxOpen = 64;

  OpenSelects() = default;
  ~OpenSelects();
  OpenSelects(const OpenSelects&) = delete;
  OpenSelects& operator=(const OpenSelects&) = delete;

  // A prepared statement for sql on db, reused from earlier requests when
  // it was seen before; null with the backend's message on failure. It is
  // given back with give_back once its rows are read.
  std::unique_ptr<store::Statement> prepare(store::Connection* db, const std::string& sql, std::string* error);
  void give_back(std::unique_ptr<store::Statement> statement);

  // Keeps a statement with rows left; 0 when the connection has too many.
  std::uint32_t keep(std::unique_ptr<OpenSelect> select);
  OpenSelect* find(std::uint32_t id);
  // Ends a statement; unknown ids are ignored (a release may come twice).
  void release(std::uint32_t id);

 private:
  using IdleStatements = std::map<std::string, std::unique_ptr<store::Statement>>;
  IdleStatements idle_;  // prepared statements not in use, by SQL text
  // The entry of the last statement taken, kept for its return: a request
  // that takes a kept statement and gives it back allocates nothing.
  IdleStatements::node_type spare_;
  std::map<std::uint32_t, std::unique_ptr<OpenSelect>> open_;
  std::uint32_t next_id_ = 1;
};

}  // namespace dataserver
