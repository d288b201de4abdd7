// SELECT throughput: a one-row select by primary key or by an indexed
// column, and a full read of a 100,000-row table, each measured two ways, in-process and over loopback
// TCP: as a DAL program sent, run and read back through the exported client
// API (the key changes every round), and as packed requests written
// straight to the dataserver and read with the client's reply reader. TCP
// goes to the benchmark's own serving thread, and for the engine also to a
// separate "dataserver serve" process on the same folder. Beside them the
// same lookup with an SQLite prepared statement and SQLite's own step loop
// on the same file, and the in-process lookups with the optimizer off.
// The engine's lookups and full read run again on a data folder kept on
// PostgreSQL (a private cluster the run starts), beside the same work done
// with libpq's prepared statements on the same tables. At the end the run
// prints each rate against its backend's own, and the select path's goals.
// The goals side by side, as medians of interleaved rounds:
//   bench_select --benchmark_filter='BM_(Engine)?Lookup(Sqlite|Tcp|Serve|Postgresql|ServePostgresql)/'
//                --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "bench/served/accounts_fixture.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/postgresql_cluster.h"
#include "bench/served/served_data_folder.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/store/site/sqlite_site.h"
#include "dataserver/tests/server_process.h"
#include "dataserver/tests/wire_client.h"
#include "engine/base/error_codes.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"

namespace {

using bench::engine_session;
using bench::run_dal;
using namespace dataserver::testing;
using namespace brenvox;

// The packed lookups cycle through this many requests made ahead of time; the other lookup loops
// draw a new key in each round instead.
constexpr int kLookupKeys = 1000;
// The full read passes this limit twice: in its first request and again in each page fetch that
// follows.
constexpr std::uint32_t kPageReply = 98168 - 8;  // the largest reply a client asks for
constexpr std::uint32_t kRowReply = 22300 - 8;
// The fixture demands this reply kind from both of its open requests and aborts on any other, so
// no benchmark runs without an open database.
constexpr std::uint8_t kOpenedReply = 6;

// Puts the same projection of columns 1 to 3 on top of whatever plan it is given. The keyed lookup
// and the full read therefore ask for the same columns and differ only in the plan beneath: a
// restricted scan or a bare one.
Plan accounts_columns(Plan from) {
  std::vector<Item> items;
  items.push_back({0, 1, column(0, 1, kInteger)});
  items.push_back({0, 2, column(0, 2, char_type(20))});
  items.push_back({0, 3, column(0, 3, decimal_type(10, 2))});
  return project(std::move(from), std::move(items));
}

// The id becomes a constant inside the packed plan, so each key needs a request of its own. The
// plan is built from the inside out: scan, restriction on column 1, projection, holder. The
// database word must come from an open reply, which is why the fixture opens the database before
// it calls this.
std::vector<std::uint8_t> by_key(int id, std::uint32_t database) {
  constexpr OperatorWord kEqual = 0x18120000;
  std::vector<Value> operands;
  operands.push_back(column(0, 1, kInteger));
  operands.push_back(integer(id));
  Value equal = dataserver::testing::op(kEqual, std::move(operands));
  return select_request(holder(accounts_columns(restrict(scan(0), std::move(equal))), {1}, database), kRowReply);
}

// A char(n) column prints padded with spaces to its width.
std::string without_padding(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Holds just the newest message, whatever its stream: each send replaces the one before. That is
// enough because ask_in_process takes the reply out before it makes the next request.
class CapturingLink : public dataserver::PeerLink {
 public:
  void send(dataserver::Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

// The servers, sessions and ready-made requests that the SQLite-side benchmarks share. Any failed
// step aborts the process, so that no figure comes from a half-made setup. The steps depend on one
// another: the data is loaded before anything connects, the database word is read before the
// requests are packed, and the serve process has its port before its host line is written.
struct Fixture {
  Fixture() {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "bench", accounts_fixture(), "op1", &error)) std::abort();
    // The connection answers through link, so link is declared before it and outlives it.
    in_process = std::make_unique<dataserver::ServerConnection>(folder.server(), link, err::kCategoryInternal);
    if (!in_process->receive(dataserver::Stream::in_band, login_message("op1", "pw1"))) std::abort();
    const auto opened = ask_in_process(open_request(op::kOpenDatabase, "bench", kFirstOpenRoom));
    if (reply_kind(opened) != kOpenedReply) std::abort();
    // This word goes into each packed request below, the lookups as well as the full read.
    database = reply_word24(opened);
    tcp = std::make_unique<WireClient>(folder.port());
    // The login reply must be read here although its content is not used: ask_tcp takes the next
    // frame as the answer to its own request, so an unread login reply would be mistaken for the
    // open's reply.
    if (!tcp->handshake() || !tcp->send_frame(wire::FrameKind::in_band, login_message("op1", "pw1")) || !tcp->read_frame())
      std::abort();
    if (reply_kind(ask_tcp(open_request(op::kOpenDatabase, "bench", kFirstOpenRoom))) != kOpenedReply) std::abort();
    // The fixed seed gives the same keys in every run. The remainder plus 1 lies in 1 to
    // kAccountRows, so each key names a row; a key may occur more than once. The other lookup
    // loops use the same seed and formula, so they start with the same keys.
    std::mt19937 random(7);
    for (int i = 0; i < kLookupKeys; ++i) lookups.push_back(by_key(static_cast<int>(random() % kAccountRows) + 1, database));
    // A scan without a restriction, with the larger reply limit; the rows that do not fit in the
    // first reply are fetched page by page in full_read_loop.
    full_read = select_request(holder(accounts_columns(scan(0)), {1}, database), kPageReply);
    engine_in_process = engine_session("AcquaMem");
    engine_tcp = engine_session("AcquaTcp");
    serve = std::make_unique<ServerProcess>(folder.data_dir());
    // Port 0 means that the process did not come up to serve.
    if (serve->port() == 0) std::abort();
    // The host file sits in the working folder the served folder chose.
    std::ofstream("hosts.cl1", std::ios::app) << "AcquaServe:tcp:127.0.0.1:" << serve->port() << "\n";
    // The temporary stream above closes at the end of its statement, so the host line is in the
    // file before this session needs it.
    engine_serve = engine_session("AcquaServe");
    // SQLite at its fastest: no per-call locking, as the server's handles.
    if (sqlite3_open_v2(dataserver::store::database_file_of(folder.data_dir(), "bench").c_str(), &sqlite,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      std::abort();
  }
  // The sessions end while their servers still run; only then is the serve process stopped. The
  // remaining members go in reverse order of declaration: the connections before link, and the
  // folder last of all.
  ~Fixture() {
    CLEnd(engine_in_process);
    CLEnd(engine_tcp);
    CLEnd(engine_serve);
    serve.reset();
    sqlite3_close(sqlite);
  }

  // Works without waiting because the reply is taken to be in link by the time receive returns.
  std::vector<std::uint8_t> ask_in_process(const std::vector<std::uint8_t>& request) {
    in_process->receive(dataserver::Stream::in_band, request);
    // Moved out and not copied, so that a large page adds no extra copy to the measured time. The
    // next send assigns the emptied vector anew.
    return std::move(link.last);
  }
  // One request, then one frame: replies carry no check against their request here, so this strict
  // alternation is what pairs them. A broken connection aborts the run.
  std::vector<std::uint8_t> ask_tcp(const std::vector<std::uint8_t>& request) {
    if (!tcp->send_frame(wire::FrameKind::in_band, request)) std::abort();
    auto frame = tcp->read_frame();
    if (!frame) std::abort();
    return std::move(frame->body);
  }

  // Stays the first member: the connections, the sessions and the serve process all work on this
  // folder, so it has to be destroyed after them.
  bench::ServedDataFolder folder;
  CapturingLink link;
  std::unique_ptr<dataserver::ServerConnection> in_process;
  std::unique_ptr<WireClient> tcp;
  std::uint32_t database = 0;
  std::vector<std::vector<std::uint8_t>> lookups;
  std::vector<std::uint8_t> full_read;
  sqlite3* sqlite = nullptr;
  std::unique_ptr<ServerProcess> serve;
  CLHandle engine_in_process = 0, engine_tcp = 0, engine_serve = 0;
};

// Built at the first call and kept until the process exits. A run filtered to the PostgreSQL
// benchmarks alone never builds it.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// The rows of one reply, read as the client reads them; -1 for a refusal.
int rows_of(const std::vector<std::uint8_t>& reply, std::uint32_t* statement) {
  // The reader expects a whole message with its transport header, but the reply holds only the
  // body. A zero-filled header of the right length is put in front; this copy is part of the
  // measured time for both transports.
  std::vector<std::uint8_t> whole(wire::kMessageTransportBytes + reply.size());
  std::copy(reply.begin(), reply.end(), whole.begin() + wire::kMessageTransportBytes);
  wire::ReplyView view;
  // A refusal leaves *statement as it was, so callers set it to 0 beforehand. For a block of rows,
  // 0 afterwards means that nothing is left to fetch; any other value is the id to ask for the
  // next page with.
  if (wire::read_reply(whole, wire::host_order(), &view) != 0 || view.kind != wire::reply::kRows) return -1;
  *statement = view.rows.block.header.last ? 0 : view.rows.block.header.statement_id;
  // Adding up something from each row and handing the sum to DoNotOptimize keeps the compiler from
  // dropping the reads of the decoded rows.
  std::uint64_t touched = 0;
  for (const auto& row : view.rows.block.rows) touched += row[0];
  benchmark::DoNotOptimize(touched);
  return static_cast<int>(view.rows.block.rows.size());
}

// The transport is a parameter, so the in-process and TCP lookups run the same loop over the same
// requests and differ only in how a request travels.
template <typename Ask>
void lookup_loop(benchmark::State& state, Ask ask) {
  // Fetched before the timed loop, so that building the fixture at its first use is not measured.
  Fixture& f = fixture();
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint32_t statement = 0;
    // The index wraps around: with 1,000 requests, round 1000 (counted from 0) sends request 0
    // again. Both an empty result (0) and a refusal (-1) fail the comparison with 1.
    if (rows_of(ask(f.lookups[i++ % f.lookups.size()]), &statement) != 1) {
      state.SkipWithError("the lookup found no row");
      // SkipWithError only marks the run as failed and returns; the break is what ends the loop.
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Sends the scan once, then asks for further pages with the statement id of the last reply until a
// block says that it is the last. The fetches are timed with the first request, as one full read.
template <typename Ask>
void full_read_loop(benchmark::State& state, Ask ask) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::uint32_t statement = 0;
    // If this first request is refused, total is -1 and statement is still 0, so no page is
    // fetched and the row count check below reports the failure.
    int total = rows_of(ask(f.full_read), &statement);
    while (statement != 0 && total > 0) total += rows_of(ask(page_fetch_request(statement, kPageReply)), &statement);
    if (total != kAccountRows) {
      state.SkipWithError("the full read missed rows");
      break;
    }
  }
  // One iteration counts as kAccountRows items, so the reported rate is in rows, not in whole
  // reads.
  state.SetItemsProcessed(state.iterations() * kAccountRows);
}

void BM_LookupInProcess(benchmark::State& state) {
  lookup_loop(state, [](const std::vector<std::uint8_t>& r) { return fixture().ask_in_process(r); });
}
void BM_LookupTcp(benchmark::State& state) {
  lookup_loop(state, [](const std::vector<std::uint8_t>& r) { return fixture().ask_tcp(r); });
}
void BM_FullReadInProcess(benchmark::State& state) {
  full_read_loop(state, [](const std::vector<std::uint8_t>& r) { return fixture().ask_in_process(r); });
}
void BM_FullReadTcp(benchmark::State& state) {
  full_read_loop(state, [](const std::vector<std::uint8_t>& r) { return fixture().ask_tcp(r); });
}

// One program per round: bind the key, select its row into a cursor, fetch
// it and print the name.
void engine_lookup_loop(benchmark::State& state, CLHandle h) {
  // Seeded anew at each call of the function, so each measurement walks the same key sequence from
  // its start.
  std::mt19937 random(7);
  for (auto _ : state) {
    const std::string key = std::to_string(static_cast<int>(random() % kAccountRows) + 1);
    // Only the declaration changes from round to round; the select refers to k, so its own text
    // stays the same.
    const auto printed = run_dal(h, "declare integer k = " + key +
                                        "; select name from accounts where id = k into c; fetch next of c; print c->name;");
    // The name proves that the right row came back, not just some row. For key 42 the char(20)
    // column prints "customer 42" and nine spaces; without the padding it equals the expected
    // text.
    if (!printed || printed->size() != 1 || without_padding(printed->front()) != "customer " + key) {
      state.SkipWithError("the lookup did not print its row");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The same lookups inside one open transaction of the session, where a
// statement that fails must fail alone.
void engine_lookup_in_transaction_loop(benchmark::State& state, CLHandle h) {
  // Returns before the loop on failure, so that lookups outside a transaction are never reported
  // under this benchmark's name.
  if (!run_dal(h, "begin;")) {
    state.SkipWithError("the transaction did not begin");
    return;
  }
  engine_lookup_loop(state, h);
  // Also reached when the loop broke off early. The session is shared with other benchmarks, which
  // must not find the transaction still open.
  run_dal(h, "rollback;");
}

// The same lookup by the indexed meter code, not the key.
void engine_meter_lookup_loop(benchmark::State& state, CLHandle h) {
  std::mt19937 random(7);
  for (auto _ : state) {
    // The id is drawn first and the meter code computed from it, so the expected name follows from
    // the id without a second query.
    const int id = static_cast<int>(random() % kAccountRows) + 1;
    const auto printed = run_dal(h, "declare integer k = " + std::to_string(meter_code(id)) +
                                        "; select name from accounts where meter = k into c; fetch next of c; print c->name;");
    if (!printed || printed->size() != 1 || without_padding(printed->front()) != "customer " + std::to_string(id)) {
      state.SkipWithError("the lookup by meter did not print its row");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The whole table read to its end through a forward-only cursor.
void engine_full_read_loop(benchmark::State& state, CLHandle h) {
  // The rows are counted inside the program and only the total is printed. The figure thus covers
  // the cursor's reading and the loop over the rows, not the passing of each row through the
  // client API.
  const std::string program =
      "declare integer n = 0; select id, name, balance from accounts into c; for each c { n = n + 1; } print n;";
  for (auto _ : state) {
    const auto printed = run_dal(h, program);
    if (!printed || printed->size() != 1 || printed->front() != std::to_string(kAccountRows)) {
      state.SkipWithError("the full read missed rows");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kAccountRows);
}

void BM_EngineLookupInProcess(benchmark::State& state) { engine_lookup_loop(state, fixture().engine_in_process); }
void BM_EngineLookupInTransactionInProcess(benchmark::State& state) {
  engine_lookup_in_transaction_loop(state, fixture().engine_in_process);
}
// The same lookup with the optimizer's passes switched off: the optimizer
// must cost nothing that shows on a lookup by an indexed column.
void BM_EngineLookupInProcessOptimizerOff(benchmark::State& state) {
  // The setting holds for this whole process, which is where the in-process engine runs; the last
  // argument replaces a value that is already set. It is taken away after the loop so that later
  // benchmarks run with the optimizer on.
  setenv("BRENVOX_OPTIMIZER", "off", 1);
  engine_lookup_loop(state, fixture().engine_in_process);
  unsetenv("BRENVOX_OPTIMIZER");
}
void BM_EngineMeterLookupInProcess(benchmark::State& state) {
  engine_meter_lookup_loop(state, fixture().engine_in_process);
}
void BM_EngineMeterLookupInProcessOptimizerOff(benchmark::State& state) {
  setenv("BRENVOX_OPTIMIZER", "off", 1);
  engine_meter_lookup_loop(state, fixture().engine_in_process);
  unsetenv("BRENVOX_OPTIMIZER");
}
void BM_EngineLookupTcp(benchmark::State& state) { engine_lookup_loop(state, fixture().engine_tcp); }
void BM_EngineLookupServe(benchmark::State& state) { engine_lookup_loop(state, fixture().engine_serve); }
void BM_EngineFullReadInProcess(benchmark::State& state) { engine_full_read_loop(state, fixture().engine_in_process); }
void BM_EngineFullReadTcp(benchmark::State& state) { engine_full_read_loop(state, fixture().engine_tcp); }

void BM_EngineFullReadServe(benchmark::State& state) { engine_full_read_loop(state, fixture().engine_serve); }

void BM_LookupSqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3_stmt* s = nullptr;
  // Prepared once outside the loop, so that a round costs only bind, step, column reads and reset:
  // the least work SQLite can do for this lookup.
  sqlite3_prepare_v2(f.sqlite, "SELECT id, name, balance FROM accounts WHERE id = ?1", -1, &s, nullptr);
  std::mt19937 random(7);
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, static_cast<int>(random() % kAccountRows) + 1);
    if (sqlite3_step(s) != SQLITE_ROW) std::abort();
    // All three columns are read because stepping alone does not hand over their values; the sum
    // gives the compiler a result that it must keep.
    benchmark::DoNotOptimize(sqlite3_column_int64(s, 0) + sqlite3_column_bytes(s, 1) + sqlite3_column_int64(s, 2));
    // SQLite refuses a new bind on a statement that has been stepped and not reset, so this must
    // come before the next round.
    sqlite3_reset(s);
  }
  // A connection with unfinalized statements cannot be closed by sqlite3_close, which the
  // fixture's destructor calls.
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations());
}

void BM_MeterLookupSqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3_stmt* s = nullptr;
  // Selects the name alone, as the engine's program for the meter lookup does.
  sqlite3_prepare_v2(f.sqlite, "SELECT name FROM accounts WHERE meter = ?1", -1, &s, nullptr);
  std::mt19937 random(7);
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, meter_code(static_cast<int>(random() % kAccountRows) + 1));
    if (sqlite3_step(s) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_bytes(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations());
}

void BM_FullReadSqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(f.sqlite, "SELECT id, name, balance FROM accounts", -1, &s, nullptr);
  for (auto _ : state) {
    std::uint64_t touched = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
      touched += static_cast<std::uint64_t>(sqlite3_column_int64(s, 0) + sqlite3_column_bytes(s, 1) + sqlite3_column_int64(s, 2));
    benchmark::DoNotOptimize(touched);
    // Rewinds the statement, so that the next round reads from the first row again.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kAccountRows);
}

// The same table in a data folder kept on PostgreSQL: engine sessions
// in-process and through a "dataserver serve" process, and a libpq
// connection of its own for the reference.
struct PostgresqlFixture {
  // The data folder and the libpq connection get the same conninfo, so the engine and the
  // reference read the same tables. The table is loaded before the statements are prepared, since
  // PostgreSQL resolves table names when it prepares.
  explicit PostgresqlFixture(const std::string& conninfo) : folder(conninfo) {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "bench", accounts_fixture(), "op1", &error)) std::abort();
    engine_in_process = engine_session("AcquaMem");
    serve = std::make_unique<ServerProcess>(folder.data_dir());
    if (serve->port() == 0) std::abort();
    std::ofstream("hosts.cl1", std::ios::app) << "AcquaServe:tcp:127.0.0.1:" << serve->port() << "\n";
    engine_serve = engine_session("AcquaServe");
    raw = PQconnectdb(conninfo.c_str());
    if (PQstatus(raw) != CONNECTION_OK) std::abort();
    // The tables lie in a schema named after the database. The path must be set before the next
    // three statements are prepared, because they name accounts without a schema.
    prepare("set_schema", "SET search_path TO bench");
    run_prepared("set_schema", nullptr);
    prepare("by_key", "SELECT id, name, balance FROM accounts WHERE id = $1");
    prepare("by_meter", "SELECT name FROM accounts WHERE meter = $1");
    prepare("full_read", "SELECT id, name, balance FROM accounts");
  }
  // As in the SQLite fixture, the sessions end before the process that serves one of them, and the
  // folder goes last.
  ~PostgresqlFixture() {
    CLEnd(engine_in_process);
    CLEnd(engine_serve);
    serve.reset();
    PQfinish(raw);
  }
  void prepare(const char* name, const char* sql) {
    // No parameter types are given, so the server infers the type of $1 from the column it is
    // compared with; that lets run_prepared pass each key as text.
    PGresult* r = PQprepare(raw, name, sql, 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
  }
  // The rows the prepared statement gives for one text parameter (or none).
  int run_prepared(const char* name, const char* parameter) {
    // Without a parameter the count is 0 and the array is not read. The null format array sends
    // the parameter as text, and the final 0 asks for results as text.
    PGresult* r = PQexecPrepared(raw, name, parameter ? 1 : 0, &parameter, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    // Queries end with PGRES_TUPLES_OK; PGRES_COMMAND_OK is accepted for the SET statement, which
    // returns no rows.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) std::abort();
    std::uint64_t touched = 0;
    const int rows = PQntuples(r);
    // libpq has already received the whole result by now, so this loop only touches memory; it
    // stands for the reading that the SQLite loops do.
    for (int i = 0; i < rows; ++i) touched += PQgetlength(r, i, 0);
    benchmark::DoNotOptimize(touched);
    PQclear(r);
    return rows;
  }

  bench::ServedDataFolder folder;
  std::unique_ptr<ServerProcess> serve;
  CLHandle engine_in_process = 0, engine_serve = 0;
  PGconn* raw = nullptr;
};

// Null when no cluster could be started; its benchmarks then skip.
PostgresqlFixture* postgresql_fixture() {
  // The outcome is settled once. A null is kept as well, so a cluster that did not start is not
  // tried again for each benchmark.
  static const std::unique_ptr<PostgresqlFixture> f = []() -> std::unique_ptr<PostgresqlFixture> {
    const auto conninfo = bench::postgresql_cluster().fresh_database("bench_select");
    if (!conninfo) return nullptr;
    return std::make_unique<PostgresqlFixture>(*conninfo);
  }();
  return f.get();
}

// Runs the loop on the PostgreSQL fixture, or skips without a cluster.
template <typename Loop>
void on_postgresql(benchmark::State& state, Loop loop) {
  // The loop callback holds the timed iterations, so a skipped benchmark runs none, and the time
  // to start the cluster stays outside the measurement.
  if (PostgresqlFixture* f = postgresql_fixture()) loop(*f);
  else state.SkipWithError("no PostgreSQL cluster");
}

void BM_LookupPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) {
    std::mt19937 random(7);
    for (auto _ : state) {
      // Turning the key into text is timed with the lookup, as it is in the engine's loop.
      const std::string key = std::to_string(static_cast<int>(random() % kAccountRows) + 1);
      if (f.run_prepared("by_key", key.c_str()) != 1) std::abort();
    }
    state.SetItemsProcessed(state.iterations());
  });
}
void BM_MeterLookupPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) {
    std::mt19937 random(7);
    for (auto _ : state) {
      const std::string meter = std::to_string(meter_code(static_cast<int>(random() % kAccountRows) + 1));
      if (f.run_prepared("by_meter", meter.c_str()) != 1) std::abort();
    }
    state.SetItemsProcessed(state.iterations());
  });
}
void BM_FullReadPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) {
    for (auto _ : state)
      if (f.run_prepared("full_read", nullptr) != kAccountRows) std::abort();
    state.SetItemsProcessed(state.iterations() * kAccountRows);
  });
}
void BM_EngineLookupInProcessPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_lookup_loop(state, f.engine_in_process); });
}
void BM_EngineLookupInTransactionInProcessPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_lookup_in_transaction_loop(state, f.engine_in_process); });
}
void BM_EngineLookupInProcessOptimizerOffPostgresql(benchmark::State& state) {
  setenv("BRENVOX_OPTIMIZER", "off", 1);
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_lookup_loop(state, f.engine_in_process); });
  // Runs on the skipped path too, since on_postgresql returns normally without a cluster.
  unsetenv("BRENVOX_OPTIMIZER");
}
void BM_EngineMeterLookupInProcessPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_meter_lookup_loop(state, f.engine_in_process); });
}
void BM_EngineLookupServePostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_lookup_loop(state, f.engine_serve); });
}
void BM_EngineFullReadInProcessPostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_full_read_loop(state, f.engine_in_process); });
}
void BM_EngineFullReadServePostgresql(benchmark::State& state) {
  on_postgresql(state, [&](PostgresqlFixture& f) { engine_full_read_loop(state, f.engine_serve); });
}

// Real time decides the rates because much of the work happens in a serving thread or another
// process, whose processor time the benchmark's own thread does not show. It is used for the
// purely local loops too, so that the ratios compare like with like.
BENCHMARK(BM_LookupSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInProcessOptimizerOff)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInTransactionInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MeterLookupSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineMeterLookupInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineMeterLookupInProcessOptimizerOff)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupServe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LookupInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LookupTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullReadSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineFullReadInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineFullReadTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineFullReadServe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReadInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReadTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInProcessPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInProcessOptimizerOffPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupInTransactionInProcessPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MeterLookupPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineMeterLookupInProcessPostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineLookupServePostgresql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullReadPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineFullReadInProcessPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineFullReadServePostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();

// How each read compares with the same work done directly on its backend.
void print_ratios(const bench::IterationTimes& times) {
  // Prints nothing when either side has no time, as after a filter or a skip. The share is base
  // time over own time, which is the ratio of the rates: 50 us against 5 us gives 20000 per
  // second, 0.100 of the backend's 200000.
  const auto against = [&](const char* name, const char* base, double items) {
    const auto a = times.seconds(name), b = times.seconds(base);
    if (!a || !b || *a <= 0) return;
    // The backend's label comes from the base benchmark's name, so a new PostgreSQL reference must
    // have "Postgresql" in its name or it is labelled SQLite.
    const char* backend = std::string_view(base).find("Postgresql") != std::string_view::npos ? "PostgreSQL" : "SQLite";
    std::printf("%s: %.0f per second, %.3f of %s's %.0f\n", name, items / *a, *b / *a, backend, items / *b);
  };
  against("BM_EngineLookupInProcess", "BM_LookupSqlite", 1);
  against("BM_EngineLookupInProcessOptimizerOff", "BM_LookupSqlite", 1);
  // Time off over time on is the rate with the optimizer relative to the rate without it: 42 us
  // off and 40 us on print 1.050, and a value below 1 means that the optimizer costs time.
  if (const auto on = times.seconds("BM_EngineLookupInProcess"), off = times.seconds("BM_EngineLookupInProcessOptimizerOff");
      on && off && *on > 0)
    std::printf("lookup with the optimizer on: %.3f of its rate with it off\n", *off / *on);
  against("BM_EngineMeterLookupInProcess", "BM_MeterLookupSqlite", 1);
  against("BM_EngineMeterLookupInProcessOptimizerOff", "BM_MeterLookupSqlite", 1);
  if (const auto on = times.seconds("BM_EngineMeterLookupInProcess"),
      off = times.seconds("BM_EngineMeterLookupInProcessOptimizerOff");
      on && off && *on > 0)
    std::printf("lookup by the indexed meter with the optimizer on: %.3f of its rate with it off\n", *off / *on);
  against("BM_EngineLookupTcp", "BM_LookupSqlite", 1);
  against("BM_EngineLookupServe", "BM_LookupSqlite", 1);
  // The item count turns seconds per full read into rows per second on both sides; the share
  // itself does not depend on it.
  against("BM_EngineFullReadInProcess", "BM_FullReadSqlite", kAccountRows);
  against("BM_EngineFullReadTcp", "BM_FullReadSqlite", kAccountRows);
  against("BM_EngineFullReadServe", "BM_FullReadSqlite", kAccountRows);
  against("BM_LookupInProcess", "BM_LookupSqlite", 1);
  against("BM_LookupTcp", "BM_LookupSqlite", 1);
  against("BM_FullReadInProcess", "BM_FullReadSqlite", kAccountRows);
  against("BM_FullReadTcp", "BM_FullReadSqlite", kAccountRows);
  against("BM_EngineLookupInProcessPostgresql", "BM_LookupPostgresql", 1);
  against("BM_EngineLookupInProcessOptimizerOffPostgresql", "BM_LookupPostgresql", 1);
  against("BM_EngineLookupInTransactionInProcessPostgresql", "BM_LookupPostgresql", 1);
  against("BM_EngineMeterLookupInProcessPostgresql", "BM_MeterLookupPostgresql", 1);
  against("BM_EngineLookupServePostgresql", "BM_LookupPostgresql", 1);
  against("BM_EngineFullReadInProcessPostgresql", "BM_FullReadPostgresql", kAccountRows);
  against("BM_EngineFullReadServePostgresql", "BM_FullReadPostgresql", kAccountRows);
  // The two backends side by side under the same engine.
  const auto backends = [&](const char* what, const char* postgresql, const char* sqlite) {
    // Above 1 means faster on PostgreSQL: 60 us there and 45 us on SQLite give 0.750.
    const auto p = times.seconds(postgresql), q = times.seconds(sqlite);
    if (p && q && *p > 0) std::printf("%s on PostgreSQL: %.3f of its rate on SQLite\n", what, *q / *p);
  };
  backends("engine lookup in-process", "BM_EngineLookupInProcessPostgresql", "BM_EngineLookupInProcess");
  backends("engine lookup inside a transaction", "BM_EngineLookupInTransactionInProcessPostgresql",
           "BM_EngineLookupInTransactionInProcess");
  backends("engine lookup through dataserver serve", "BM_EngineLookupServePostgresql", "BM_EngineLookupServe");
  backends("engine full read in-process", "BM_EngineFullReadInProcessPostgresql", "BM_EngineFullReadInProcess");
  // The select path's goals: each lookup's time against its backend's own.
  const auto goal = [&](const char* what, const char* name, const char* base, double most) {
    // Here the ratio is own time over base time, the inverse of the shares above, so smaller is
    // better: 12 us against 5 us is 2.40x and meets a limit of 3. The comparison uses the
    // unrounded value, so 3.004 prints as 3.00x and is still not met. Limits print without
    // decimals and should be whole numbers.
    const auto a = times.seconds(name), b = times.seconds(base);
    if (!a || !b || *b <= 0) return;
    std::printf("goal: %s takes %.2fx the time of %s (at most %.0fx: %s)\n", what, *a / *b, base, most,
                *a / *b <= most ? "met" : "not met");
  };
  goal("select by key through dataserver serve on PostgreSQL", "BM_EngineLookupServePostgresql", "BM_LookupPostgresql",
       3);
  goal("select by key over TCP on SQLite", "BM_EngineLookupTcp", "BM_LookupSqlite", 5);
  goal("select by key through dataserver serve on SQLite", "BM_EngineLookupServe", "BM_LookupSqlite", 5);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, print_ratios); }
